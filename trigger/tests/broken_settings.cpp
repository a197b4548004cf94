// Settings records that each break one rule: none of them may compile.
// BROKEN_RULE chooses the record.
#include <array>
#include <string_view>

#include "trigger/trigger_settings.hpp"

namespace {

using daytrigger::trigger::ChosenDay;
using daytrigger::trigger::Literal;

constexpr std::array<std::string_view, 2> kVariables = {"DAY1", "DAY2"};
constexpr std::array kScreen = {Literal(1, 1, "a screen"), ChosenDay(2, 1, 2)};
[[maybe_unused]] constexpr std::array kBeyondTheDays = {ChosenDay(2, 1, 3)};
[[maybe_unused]] constexpr std::array kBelowTheScreen = {Literal(26, 1, "row 26")};
[[maybe_unused]] constexpr std::array kPastTheRightEdge = {Literal(1, 81, "column 81")};

constexpr daytrigger::trigger::TriggerSettings kBroken = daytrigger::trigger::CheckedSettings({
#if BROKEN_RULE == 1
    .moduleName = "THIRTEENCHARS",
#else
    .moduleName = "TESTMODU",
#endif
    .dayVariables = kVariables,
#if BROKEN_RULE == 2
    .triggerFileName = "spool/T.TXT",
#else
    .triggerFileName = "T.TXT",
#endif
#if BROKEN_RULE == 3
    .triggerText = "two\r\nlines",
#else
    .triggerText = "run it",
#endif
#if BROKEN_RULE == 4
    .daysScreen = kBeyondTheDays,
#elif BROKEN_RULE == 5
    .daysScreen = kBelowTheScreen,
#elif BROKEN_RULE == 6
    .daysScreen = kPastTheRightEdge,
#else
    .daysScreen = kScreen,
#endif
    .skipScreen = kScreen,
    .triggerScreen = kScreen,
});

}  // namespace

int main() { return static_cast<int>(kBroken.moduleName.size()); }
