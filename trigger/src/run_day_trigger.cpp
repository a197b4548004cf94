/*
 * Carries out one run on whatever console and platform it is handed. Environment values and
 * today's name are brought to capitals first, because the later choice compares them byte for
 * byte. Drawing only fills the console; ShowScreen then has to be called before each pause. The
 * trigger file is written between the two pauses, and the trigger screen is drawn only after that
 * write succeeded.
 */
#include "trigger/run_day_trigger.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/out_of_memory.hpp"
#include "daytrigger/calendar.hpp"

namespace daytrigger::trigger {
namespace {

// The field rule's refusals are reported under the calendar's own numbers,
// which the console layer knows by the same values.
static_assert(daytrigger::calendar::FieldError::kOverflow == console::error::kOverflow);
static_assert(daytrigger::calendar::FieldError::kTypeMismatch == console::error::kTypeMismatch);

// Every number but kOverflow is reported as a type mismatch.
console::ErrorNumber ReportedAs(const daytrigger::calendar::FieldError& refused) {
  return refused.errorNumber() == daytrigger::calendar::FieldError::kOverflow ? console::error::kOverflow
                                                                              : console::error::kTypeMismatch;
}

// The values of one run, held only while it runs.
struct RunValues {
  std::vector<std::string> chosenDays;
  std::string todayName;
};

// The order of items matters: one without a position is written where the item before it left the
// cursor.
void DrawScreen(std::span<const ScreenItem> items, const RunValues& values, console::Console& screen) {
  screen.ClearScreen();
  for (const ScreenItem& item : items) {
    if (item.Positioned()) {
      screen.MoveCursor(item.row, item.column);
    }
    switch (item.source) {
      case ScreenItem::Source::kLiteral:
        screen.WriteText(item.literal, item.endsLine);
        break;
      case ScreenItem::Source::kChosenDay:
        // Day numbers start at 1, so day 1 reads element 0; at() throws on a number out of range.
        screen.WriteText(values.chosenDays.at(item.chosenDay - 1), item.endsLine);
        break;
      case ScreenItem::Source::kTodayName:
        screen.WriteText(values.todayName, item.endsLine);
        break;
    }
  }
}

}  // namespace

std::string Capitals(std::string_view text) {
  std::string capitals(text);
  for (char& c : capitals) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return capitals;
}

std::string TriggerLine(std::string_view triggerText) {
  std::string line;
  // The 4 extra bytes are two quotes, CR and LF: a 5-byte text gives a 9-byte line.
  line.reserve(triggerText.size() + 4);
  line += '"';
  line += triggerText;
  line += "\"\r\n";
  return line;
}

void Pause(Clock& clock, Sleeper& sleeper, console::Console& screen) {
  // 6 seconds give 600 hundredths. With a start reading of 1000 the sleep aims at 1601: a reading
  // of 1600 is a difference of 600 and goes on, 1601 ends the pause.
  constexpr std::int64_t kPauseHundredths =
      std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::centi>>(PauseSeconds).count();
  const auto start = clock.ReadHundredths();
  if (!start) {
    // The code below dereferences the reading, so it relies on FatalError not returning.
    screen.FatalError(kClockUnavailable);
  }
  // The first reading more than the pause after the start reading.
  const std::int64_t end = *start + kPauseHundredths + 1;
  for (;;) {
    if (!sleeper.SleepUntil(end)) {
      screen.FatalError(kClockUnavailable);
    }
    const auto now = clock.ReadHundredths();
    if (!now) {
      screen.FatalError(kClockUnavailable);
    }
    // The clock decides, not the sleep, since SleepUntil also returns true after a signal.
    if (*now - *start > kPauseHundredths) {
      return;
    }
    // Cut short by a signal: the program was stopped and continued, or its
    // terminal resized; the screen is shown again at once if it was lost.
    screen.ShowScreen();
  }
}

void RunDayTrigger(const TriggerSettings& settings, const Platform& platform, console::Console& screen) {
  RunValues values;
  values.chosenDays.reserve(settings.dayVariables.size());
  for (const std::string_view name : settings.dayVariables) {
    // An unset variable still adds an empty entry, which keeps each day number matched to its own
    // variable.
    values.chosenDays.push_back(platform.environment.Lookup(name));
  }
  for (std::string& day : values.chosenDays) {
    day = Capitals(day);
  }
  const std::optional<std::string> dateText = platform.localDate.Today();
  if (!dateText) {
    screen.FatalError(kClockUnavailable);
  }

  try {
    values.todayName = Capitals(daytrigger::calendar::DayName(*dateText));
  } catch (const daytrigger::calendar::FieldError& refused) {
    screen.FatalError(ReportedAs(refused));
  } catch (const daytrigger::calendar::Refusal& refusal) {
    // This refusal ends the run normally, with no pause and no trigger file.
    screen.WriteText(refusal.what(), true);
    return;
  }

  DrawScreen(settings.daysScreen, values, screen);
  screen.ShowScreen();
  Pause(platform.clock, platform.sleeper, screen);

  // Equal means the same length and bytes; an empty chosen day equals nothing.
  const bool chosen = std::any_of(values.chosenDays.begin(), values.chosenDays.end(),
                                  [&](const std::string& day) { return day == values.todayName; });
  // Several variables naming today still lead to a single write.
  if (chosen) {
    std::optional<FileFailure> failure;
    {
      // The inner block limits this guard to building the line and writing the file.
      const console::MemoryFailureReportedAs fileMemory(screen, console::error::kOutOfMemory);
      failure = platform.triggerFile.Write(settings.triggerFileName, TriggerLine(settings.triggerText));
    }
    if (failure) {
      screen.FatalError(failure->number, failure->where);
    }
    DrawScreen(settings.triggerScreen, values, screen);
  } else {
    DrawScreen(settings.skipScreen, values, screen);
  }
  screen.ShowScreen();
  Pause(platform.clock, platform.sleeper, screen);
}

}  // namespace daytrigger::trigger
