// Settings records that each break one rule: none of them may compile.
// BROKEN_RULE chooses the record (0: none broken); the numbers are the rows
// of the rule table beside the tests' definition.
#include <array>
#include <span>
#include <string_view>

#include "trigger/trigger_settings.hpp"

namespace {

using daytrigger::trigger::ChosenDay;
using daytrigger::trigger::Literal;
using daytrigger::trigger::ScreenItem;

// Two names, so the day numbers 1 and 2 are the ones a screen item can refer to; the broken day
// screens below are measured against this count.
constexpr std::array<std::string_view, 2> kVariables = {"DAY1", "DAY2"};
constexpr std::array<std::string_view, 2> kVariableWithEquals = {"DAY1", "DAY=2"};
constexpr std::array<std::string_view, 2> kEmptyVariable = {"", "DAY2"};
constexpr std::array kScreen = {Literal(1, 1, "a screen"), ChosenDay(2, 1, 2)};
// Day 3 is one past the two entries of kVariables, while row 2 and column 1 are the same as in
// kScreen.
constexpr std::array kBeyondTheDays = {ChosenDay(2, 1, 3)};
constexpr std::array kDayZero = {ChosenDay(2, 1, 0)};
constexpr std::array kBelowTheScreen = {Literal(26, 1, "row 26")};
constexpr std::array kPastTheRightEdge = {Literal(1, 81, "column 81")};
// Filled to the last element, so no terminating zero follows: FileNameOf has to pass the length
// along with the pointer.
constexpr std::array<char, 256> kLongName = [] {
  std::array<char, 256> name{};
  name.fill('T');
  return name;
}();

// The spans point into the namespace-scope arrays above, which outlive the call; a local array
// here would leave them dangling.
constexpr std::span<const std::string_view> VariablesOf(int rule) {
  switch (rule) {
    case 7:
      return {};
    case 8:
      return kVariableWithEquals;
    case 9:
      return kEmptyVariable;
    default:
      return kVariables;
  }
}

constexpr std::string_view FileNameOf(int rule) {
  switch (rule) {
    case 2:
      return "spool/T.TXT";
    case 10:
      return "..";
    case 11:
      return ".";
    case 12:
      return std::string_view(kLongName.data(), kLongName.size());
    default:
      return "T.TXT";
  }
}

constexpr std::span<const ScreenItem> DaysScreenOf(int rule) {
  switch (rule) {
    case 4:
      return kBeyondTheDays;
    case 5:
      return kBelowTheScreen;
    case 6:
      return kPastTheRightEdge;
    case 14:
      return kDayZero;
    default:
      return kScreen;
  }
}

// Being constexpr, this makes the compiler evaluate CheckedSettings, so a rejected record stops
// the build instead of failing at run time. Each nonzero rule swaps one field: with 5, daysScreen
// becomes kBelowTheScreen and the rest keep their rule 0 values.
constexpr daytrigger::trigger::TriggerSettings kChecked = daytrigger::trigger::CheckedSettings({
    .moduleName = BROKEN_RULE == 1    ? "THIRTEENCHARS"
                  : BROKEN_RULE == 15 ? ""
                                      : "TESTMODU",
    .dayVariables = VariablesOf(BROKEN_RULE),
    .triggerFileName = FileNameOf(BROKEN_RULE),
    .triggerText = BROKEN_RULE == 3    ? "two\r\nlines"
                   : BROKEN_RULE == 13 ? ""
                                       : "run it",
    .daysScreen = DaysScreenOf(BROKEN_RULE),
    .skipScreen = kScreen,
    .triggerScreen = kScreen,
});

}  // namespace

int main() { return static_cast<int>(kChecked.moduleName.size()); }
