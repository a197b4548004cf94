/*
 * Holds the fixed table of job kinds and the texts drawn from it. FindJobKind and JobKinds hand
 * out entries of that table, which last as long as the process; the JobKind methods then word an
 * entry's days and program for messages and help.
 */
#include "runner/job_kinds.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "program_settings.hpp"

namespace daytrigger::runner {

namespace {

constexpr std::array<std::string_view, 2> kMailDefaultDays = {"monday", "thursday"};
constexpr std::array<std::string_view, 1> kPackDefaultDays = {"sunday"};

const std::array<JobKind, 2> kKinds = {{
    {"mail", "MAIL", kMailDefaultDays, "the mail transfer", &programs::kVorlidanSettings},
    {"pack", "PACK", kPackDefaultDays, "the packing job", &programs::kBexmundoSettings},
}};

// Changes only A to Z, so the result does not hang on the locale.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

// "a", "a and b", "a to d": a range of three or more named by its ends.
std::string Span(std::string_view first, std::string_view last, std::size_t count) {
  if (count == 1) {
    return std::string(first);
  }
  return std::string(first) + (count == 2 ? " and " : " to ") + std::string(last);
}

}  // namespace

std::string JobKind::ProgramName() const { return Lower(program->moduleName); }

std::string JobKind::DayVariablesText() const {
  // There must be at least one variable, as front and back are read unchecked.
  const auto days = DayVariables();
  return Span(days.front(), days.back(), days.size());
}

std::string JobKind::DefaultDaysText() const {
  std::string text;
  for (std::size_t i = 0; i < defaultDays.size(); ++i) {
    if (i > 0) {
      // Two days read "Monday and Thursday"; with three, a comma parts the first two.
      text += i + 1 == defaultDays.size() ? " and " : ", ";
    }
    std::string day(defaultDays[i]);
    // Works only for a day that begins with a small ASCII letter, as those in the tables above do.
    day.front() = static_cast<char>(day.front() - 'a' + 'A');
    text += day;
  }
  return text;
}

std::string_view JobKind::TodayPrefix() const {
  const auto items = program->daysScreen;
  // Starts at 1 because the literal wanted is the item just before today's name; without such a
  // pair the prefix is empty.
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (items[i].source == trigger::ScreenItem::Source::kTodayName &&
        items[i - 1].source == trigger::ScreenItem::Source::kLiteral) {
      return items[i - 1].literal;
    }
  }
  return {};
}

std::span<const JobKind> JobKinds() { return kKinds; }

const JobKind* FindJobKind(std::string_view kind) {
  for (const JobKind& candidate : kKinds) {
    if (candidate.kind == kind) {
      return &candidate;
    }
  }
  return nullptr;
}

}  // namespace daytrigger::runner
