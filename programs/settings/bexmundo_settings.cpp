// BEXMUNDO: the pack-day program.
#include <array>
#include <string_view>

#include "program_settings.hpp"

namespace daytrigger::programs {
namespace {

using daytrigger::trigger::ChosenDay;
using daytrigger::trigger::Literal;
using daytrigger::trigger::TodayNameContinued;

// Two names here go with the two ChosenDay items below, numbered from 1, and with the "2 days"
// spelled out in the heading; change all three together.
constexpr std::array<std::string_view, 2> kDayVariables = {"PACKDAY1", "PACKDAY2"};

// The false on "And today is " keeps that line open, so the day name that follows lands right
// behind it.
constexpr std::array kDaysScreen = {
    Literal(6, 28, "R U D A R I D E    1 . 0"),
    Literal(10, 8, "You have chosen the following 2 days to pack your message bases"),
    ChosenDay(14, 35, 1),
    ChosenDay(16, 35, 2),
    Literal(19, 29, "And today is ", false),
    TodayNameContinued(),
    kCreditItem,
};

// The credit item stays last: ending its line on row 25 scrolls the rows above up by one, so the
// text placed on row 10 is finally seen on row 9.
constexpr std::array kSkipScreen = {
    Literal(4, 28, "R U D A R I D E    1 . 0 "),
    Literal(10, 10, "This was not one of the days you chose to PACK your files"),
    Literal(12, 6, "Thus you have saved SYSTEM DOWN TIME and added to your DISK'S LIFE"),
    kCourtesyItem,
    kContactItem,
    kCreditItem,
};

// PACKIT.TXT is typed into this text by hand and has to match triggerFileName in the settings
// below.
constexpr std::array kTriggerScreen = {
    Literal(4, 28, "R U D A R I D E    1 . 0"),
    Literal(8, 15, "This was a day you have selected to PACK files"),
    Literal(10, 9, "The file PACKIT.TXT was created for you to use in a batch file"),
    Literal(12, 17, "It should be erased immediately after use !"),
    kCourtesyItem,
    kContactItem,
    kCreditItem,
};

// Being constexpr, the CheckedSettings call runs during compilation.
constexpr daytrigger::trigger::TriggerSettings kSettings = daytrigger::trigger::CheckedSettings({
    .moduleName = "BEXMUNDO",
    .dayVariables = kDayVariables,
    .triggerFileName = "PACKIT.TXT",
    .triggerText = "This is Dummy File to Trigger PACK which should be erased after use",
    .daysScreen = kDaysScreen,
    .skipScreen = kSkipScreen,
    .triggerScreen = kTriggerScreen,
});

}  // namespace

// The extern declaration in program_settings.hpp gives this const external linkage; without it the
// name would be local to this file and main could not link to it.
const daytrigger::trigger::TriggerSettings kBexmundoSettings = kSettings;

}  // namespace daytrigger::programs
