// What the run needs of the system it runs on, behind small interfaces so
// that the run can be tested with fakes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/error_number.hpp"
#include "console/source_place.hpp"

namespace daytrigger::trigger {

class Environment {
 public:
  virtual ~Environment() = default;
  // The value of the first entry "name=value"; empty when none matches.
  [[nodiscard]] virtual std::string Lookup(std::string_view name) const = 0;
};

class LocalDate {
 public:
  virtual ~LocalDate() = default;
  // Today in the user's time zone, as "MM-DD-YYYY"; nothing when the
  // system's date cannot be read.
  [[nodiscard]] virtual std::optional<std::string> Today() const = 0;
};

// A clock read to the hundredth of a second, used only for elapsed time.
class Clock {
 public:
  virtual ~Clock() = default;
  // Nothing when the clock cannot be read.
  [[nodiscard]] virtual std::optional<std::int64_t> ReadHundredths() = 0;
};

// Sleeps on the clock's own time, with relative sleeps.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  // Returns once the clock reads `hundredth` or later; a little later is
  // possible, earlier only when a signal cut the sleep short. False when
  // the clock cannot be read or the system refuses the sleep.
  [[nodiscard]] virtual bool SleepUntil(std::int64_t hundredth) = 0;
};

// Why writing the trigger file failed, and where.
struct FileFailure {
  console::ErrorNumber number = 0;
  console::SourcePlace where;
};

class TriggerFile {
 public:
  virtual ~TriggerFile() = default;
  // Creates or rewrites the file in the current directory so that it holds
  // exactly `content`; the file is closed when this returns.
  [[nodiscard]] virtual std::optional<FileFailure> Write(std::string_view fileName, std::string_view content) = 0;
};

// What a run reports when the system's date or clock cannot be read (a
// failed time(), localtime_r() or clock_gettime()): no weekday is made up
// and no pause spins.
inline constexpr console::ErrorNumber kClockUnavailable = console::error::kDeviceUnavailable;

struct Platform {
  const Environment& environment;
  const LocalDate& localDate;
  Clock& clock;
  Sleeper& sleeper;
  TriggerFile& triggerFile;
};

}  // namespace daytrigger::trigger
