// Fakes of the console and the platform, for testing the run in-process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/screen_model.hpp"
#include "support/rows.hpp"
#include "trigger/environment_lookup.hpp"
#include "trigger/platform.hpp"

namespace testing_support {

// Thrown by the fake console where the real one would end the program.
struct FatalErrorCalled {
  daytrigger::console::ErrorNumber number;
};

class FakeConsole final : public daytrigger::console::Console {
 public:
  void ClearScreen() override {
    model.Clear();
    operations.emplace_back("clear");
  }
  void MoveCursor(std::int16_t row, std::int16_t column, daytrigger::console::SourcePlace where) override {
    if (!model.MoveCursor(row, column)) {
      FatalError(daytrigger::console::error::kIllegalFunctionCall, where);
    }
  }
  void WriteText(std::string_view text, bool endsLine) override {
    model.WriteText(text, endsLine);
    operations.emplace_back(text);
  }
  void ShowScreen() override {
    operations.emplace_back("show");
    shown.push_back(model);
  }
  [[noreturn]] void FatalError(daytrigger::console::ErrorNumber number, daytrigger::console::SourcePlace) override {
    throw FatalErrorCalled{number};
  }
  daytrigger::console::ErrorNumber ReportMemoryFailureAs(daytrigger::console::ErrorNumber number) noexcept override {
    memoryNumbers.push_back(number);
    const auto previous = memoryFailureNumber;
    memoryFailureNumber = number;
    return previous;
  }
  // What the real console does when an allocation fails.
  [[noreturn]] void RunOutOfMemory() { FatalError(memoryFailureNumber, daytrigger::console::SourcePlace::Here()); }

  // Row text, trailing blanks removed.
  [[nodiscard]] std::string Row(std::int16_t row) const { return ModelRow(model, row); }

  daytrigger::console::ScreenModel model;
  std::vector<std::string> operations;
  std::vector<daytrigger::console::ScreenModel> shown;  // the model at every ShowScreen
  daytrigger::console::ErrorNumber memoryFailureNumber = daytrigger::console::error::kOutOfStringSpace;
  std::vector<daytrigger::console::ErrorNumber> memoryNumbers;  // every number the run chose, in order
};

class FakeEnvironment final : public daytrigger::trigger::Environment {
 public:
  explicit FakeEnvironment(std::vector<std::string> entries) : entries_(std::move(entries)) {
    for (const auto& entry : entries_) {
      pointers_.push_back(entry.c_str());
    }
    pointers_.push_back(nullptr);
  }
  [[nodiscard]] std::string Lookup(std::string_view name) const override {
    return daytrigger::trigger::LookupEnvironment(pointers_.data(), name);
  }

 private:
  std::vector<std::string> entries_;
  std::vector<const char*> pointers_;
};

// Answers its first date to the first question, and `later` after that;
// with `unreadable`, no date at all.
class FakeLocalDate final : public daytrigger::trigger::LocalDate {
 public:
  explicit FakeLocalDate(std::string first, std::string later = "01-01-2000")
      : first_(std::move(first)), later_(std::move(later)) {}
  [[nodiscard]] std::optional<std::string> Today() const override {
    if (unreadable) {
      return std::nullopt;
    }
    return calls_++ == 0 ? first_ : later_;
  }
  bool unreadable = false;
  [[nodiscard]] int Calls() const { return calls_; }

 private:
  std::string first_;
  std::string later_;
  mutable int calls_ = 0;
};

// A clock in hundredths that only the fake sleeper moves: to the hundredth
// asked for, one hundredth short on a sleep cut short if `shortSleeps` says.
// From the reading numbered `failingReading` on (0 is the first), the
// clock cannot be read; from the sleep numbered `failingSleep` on, sleeping
// is refused.
class FakeTime final : public daytrigger::trigger::Clock, public daytrigger::trigger::Sleeper {
 public:
  explicit FakeTime(std::int64_t start = 0) : now(start) {}
  std::optional<std::int64_t> ReadHundredths() override {
    if (failingReading >= 0 && static_cast<int>(readings.size()) >= failingReading) {
      return std::nullopt;
    }
    readings.push_back(now);
    return now;
  }
  bool SleepUntil(std::int64_t hundredth) override {
    if (failingSleep >= 0 && static_cast<int>(sleeps.size()) >= failingSleep) {
      return false;
    }
    sleeps.push_back(hundredth);
    std::int64_t woken = hundredth - (shortSleeps > 0 ? 1 : 0);
    shortSleeps = shortSleeps > 0 ? shortSleeps - 1 : 0;
    if (!signalsAt.empty() && signalsAt.front() < woken) {
      woken = signalsAt.front();  // a signal cuts the sleep short there
      signalsAt.erase(signalsAt.begin());
    }
    now = woken > now ? woken : now;
    return true;
  }

  std::int64_t now;
  int shortSleeps = 0;  // this many sleeps end one hundredth early
  // Instants, in order, at which a signal (a resize, a stop and continue)
  // ends the sleep that would pass them.
  std::vector<std::int64_t> signalsAt;
  int failingReading = -1;
  int failingSleep = -1;
  std::vector<std::int64_t> readings;
  std::vector<std::int64_t> sleeps;  // the hundredths slept until
};

class FakeTriggerFile final : public daytrigger::trigger::TriggerFile {
 public:
  [[nodiscard]] std::optional<daytrigger::trigger::FileFailure> Write(std::string_view fileName,
                                                                      std::string_view content) override {
    writes.emplace_back(fileName, content);
    if (failWith) {
      return daytrigger::trigger::FileFailure{*failWith, daytrigger::console::SourcePlace::Here()};
    }
    return std::nullopt;
  }

  std::optional<daytrigger::console::ErrorNumber> failWith;
  std::vector<std::pair<std::string, std::string>> writes;
};

}  // namespace testing_support
