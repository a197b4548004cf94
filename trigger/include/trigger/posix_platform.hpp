// The platform of a real process on a POSIX system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "trigger/file_calls.hpp"
#include "trigger/platform.hpp"

namespace daytrigger::trigger {

// A standard descriptor that the process was started without is opened on
// /dev/null, so that no descriptor it opens later (the display, a file, a
// pipe) can land on it by accident: with standard output closed, what it
// writes there goes nowhere.
void OpenMissingStandardDescriptors();

// The entries the process received when it started.
class ProcessEnvironment final : public Environment {
 public:
  explicit ProcessEnvironment(const char* const* entries) : entries_(entries) {}
  [[nodiscard]] std::string Lookup(std::string_view name) const override;

 private:
  const char* const* entries_;
};

class SystemLocalDate final : public LocalDate {
 public:
  [[nodiscard]] std::optional<std::string> Today() const override;
};

// CLOCK_MONOTONIC: immune to changes of the wall clock and to midnight.
class MonotonicClock final : public Clock {
 public:
  [[nodiscard]] std::optional<std::int64_t> ReadHundredths() override;
};

class MonotonicSleeper final : public Sleeper {
 public:
  [[nodiscard]] bool SleepUntil(std::int64_t hundredth) override;
};

class CurrentDirectoryTriggerFile final : public TriggerFile {
 public:
  CurrentDirectoryTriggerFile() : calls_(system_) {}
  // Through other calls than the system's own: a test's failing ones.
  explicit CurrentDirectoryTriggerFile(FileCalls& calls) : calls_(calls) {}
  CurrentDirectoryTriggerFile(const CurrentDirectoryTriggerFile&) = delete;
  CurrentDirectoryTriggerFile& operator=(const CurrentDirectoryTriggerFile&) = delete;

  [[nodiscard]] std::optional<FileFailure> Write(std::string_view fileName, std::string_view content) override;

 private:
  SystemFileCalls system_;
  FileCalls& calls_;
};

}  // namespace daytrigger::trigger
