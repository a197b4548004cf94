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
  trigger::ErrorNumber number;
};

class FakeConsole final : public trigger::Console {
 public:
  void ClearScreen() override {
    model.Clear();
    operations.emplace_back("clear");
  }
  void MoveCursor(std::int16_t row, std::int16_t column, trigger::SourcePlace where) override {
    if (!model.MoveCursor(row, column)) {
      FatalError(trigger::error::kIllegalFunctionCall, where);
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
  [[noreturn]] void FatalError(trigger::ErrorNumber number, trigger::SourcePlace) override {
    throw FatalErrorCalled{number};
  }
  trigger::ErrorNumber ReportMemoryFailureAs(trigger::ErrorNumber number) noexcept override {
    memoryNumbers.push_back(number);
    const auto previous = memoryFailureNumber;
    memoryFailureNumber = number;
    return previous;
  }
  // What the real console does when an allocation fails.
  [[noreturn]] void RunOutOfMemory() { FatalError(memoryFailureNumber, trigger::SourcePlace::Here()); }

  // Row text, trailing blanks removed.
  [[nodiscard]] std::string Row(std::int16_t row) const { return ModelRow(model, row); }

  trigger::ScreenModel model;
  std::vector<std::string> operations;
  std::vector<trigger::ScreenModel> shown;  // the model at every ShowScreen
  trigger::ErrorNumber memoryFailureNumber = trigger::error::kOutOfStringSpace;
  std::vector<trigger::ErrorNumber> memoryNumbers;  // every number the run chose, in order
};

class FakeEnvironment final : public trigger::Environment {
 public:
  explicit FakeEnvironment(std::vector<std::string> entries) : entries_(std::move(entries)) {
    for (const auto& entry : entries_) {
      pointers_.push_back(entry.c_str());
    }
    pointers_.push_back(nullptr);
  }
  [[nodiscard]] std::string Lookup(std::string_view name) const override {
    return trigger::LookupEnvironment(pointers_.data(), name);
  }

 private:
  std::vector<std::string> entries_;
  std::vector<const char*> pointers_;
};

// Answers its first date to the first question, and `later` after that;
// with `unreadable`, no date at all.
class FakeLocalDate final : public trigger::LocalDate {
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
class FakeTime final : public trigger::Clock, public trigger::Sleeper {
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
    const std::int64_t woken = hundredth - (shortSleeps > 0 ? 1 : 0);
    now = woken > now ? woken : now;
    shortSleeps = shortSleeps > 0 ? shortSleeps - 1 : 0;
    return true;
  }

  std::int64_t now;
  int shortSleeps = 0;  // this many sleeps end one hundredth early
  int failingReading = -1;
  int failingSleep = -1;
  std::vector<std::int64_t> readings;
  std::vector<std::int64_t> sleeps;  // the hundredths slept until
};

class FakeTriggerFile final : public trigger::TriggerFile {
 public:
  [[nodiscard]] std::optional<trigger::FileFailure> Write(std::string_view fileName,
                                                          std::string_view content) override {
    writes.emplace_back(fileName, content);
    if (failWith) {
      return trigger::FileFailure{*failWith, trigger::SourcePlace::Here()};
    }
    return std::nullopt;
  }

  std::optional<trigger::ErrorNumber> failWith;
  std::vector<std::pair<std::string, std::string>> writes;
};

}  // namespace testing_support
