// Settings records that each break one rule: none of them may compile.
// BROKEN_RULE chooses the record (0: none broken).
#include <array>
#include <span>
#include <string_view>

#include "trigger/trigger_settings.hpp"

namespace {

using daytrigger::trigger::ChosenDay;
using daytrigger::trigger::Literal;
using daytrigger::trigger::ScreenItem;

constexpr std::array<std::string_view, 2> kVariables = {"DAY1", "DAY2"};
constexpr std::array kScreen = {Literal(1, 1, "a screen"), ChosenDay(2, 1, 2)};
constexpr std::array kBeyondTheDays = {ChosenDay(2, 1, 3)};
constexpr std::array kBelowTheScreen = {Literal(26, 1, "row 26")};
constexpr std::array kPastTheRightEdge = {Literal(1, 81, "column 81")};

constexpr std::string_view kModuleName = BROKEN_RULE == 1 ? "THIRTEENCHARS" : "TESTMODU";
constexpr std::string_view kFileName = BROKEN_RULE == 2 ? "spool/T.TXT" : "T.TXT";
constexpr std::string_view kText = BROKEN_RULE == 3 ? "two\r\nlines" : "run it";
constexpr std::span<const ScreenItem> kDaysScreen = BROKEN_RULE == 4   ? std::span<const ScreenItem>(kBeyondTheDays)
                                                    : BROKEN_RULE == 5 ? std::span<const ScreenItem>(kBelowTheScreen)
                                                    : BROKEN_RULE == 6 ? std::span<const ScreenItem>(kPastTheRightEdge)
                                                                       : std::span<const ScreenItem>(kScreen);

constexpr daytrigger::trigger::TriggerSettings kChecked = daytrigger::trigger::CheckedSettings({
    .moduleName = kModuleName,
    .dayVariables = kVariables,
    .triggerFileName = kFileName,
    .triggerText = kText,
    .daysScreen = kDaysScreen,
    .skipScreen = kScreen,
    .triggerScreen = kScreen,
});

}  // namespace

int main() { return static_cast<int>(kChecked.moduleName.size()); }
