// VORLIDAN: the mail-day program.
#include <array>
#include <string_view>

#include "program_settings.hpp"

namespace daytrigger::programs {
namespace {

using daytrigger::trigger::ChosenDay;
using daytrigger::trigger::Literal;
using daytrigger::trigger::TodayNameContinued;

// One matching variable is enough: MAILDAY4=friday alone triggers on a Friday. Letter case does
// not matter, but the whole value must match, so FRIDAY followed by other bytes does not count.
constexpr std::array<std::string_view, 4> kDayVariables = {"MAILDAY1", "MAILDAY2", "MAILDAY3", "MAILDAY4"};

// The days take adjoining rows 13 to 16. A value too long for its row wraps onto the next ones and
// may scroll the screen, pushing the banner and heading out.
constexpr std::array kDaysScreen = {
    Literal(6, 28, "V O R L I D A N    1 . 0"),
    Literal(10, 13, "You have chosen the following 4 days to get your mail "),
    ChosenDay(13, 35, 1),
    ChosenDay(14, 35, 2),
    ChosenDay(15, 35, 3),
    ChosenDay(16, 35, 4),
    Literal(19, 29, "And today is ", false),
    TodayNameContinued(),
    kCreditItem,
};

// Tests compare this wording and its place exactly: row 10, column 12 is expected as the ninth row
// with 11 leading blanks, after the credit line's scroll.
constexpr std::array kSkipScreen = {
    Literal(4, 28, "V O R L I D A N    1 . 0 "),
    Literal(10, 12, "This was not one of the days you chose to get your mail"),
    Literal(12, 13, "Thus you have saved SYSTEM DOWN TIME and a phone call "),
    kCourtesyItem,
    kContactItem,
    kCreditItem,
};

constexpr std::array kTriggerScreen = {
    Literal(4, 28, "V O R L I D A N    1 . 0"),
    Literal(8, 15, "This was a day you have selected to do a MAIL transfer"),
    Literal(10, 9, "The file MAILGET.TXT was created for you to use in a batch file"),
    Literal(12, 17, "It should be erased immediately after use !"),
    kCourtesyItem,
    kContactItem,
    kCreditItem,
};

// The tests recognise a triggered run by a file of 69 bytes, four more than the 65 characters of
// triggerText, so a text of another length changes that number too.
constexpr daytrigger::trigger::TriggerSettings kSettings = daytrigger::trigger::CheckedSettings({
    .moduleName = "VORLIDAN",
    .dayVariables = kDayVariables,
    .triggerFileName = "MAILGET.TXT",
    .triggerText = "This is Dummy File to Trigger a mail transfer, erase it after use",
    .daysScreen = kDaysScreen,
    .skipScreen = kSkipScreen,
    .triggerScreen = kTriggerScreen,
});

}  // namespace

const daytrigger::trigger::TriggerSettings kVorlidanSettings = kSettings;

}  // namespace daytrigger::programs
