// What distinguishes the two programs: their day variables, trigger file,
// and the items of their three screens. One constant record per program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace daytrigger::trigger {

// One write on the text screen: MoveCursor to row and column (unless the
// item continues where the previous write left the cursor), then WriteText.
struct ScreenItem {
  enum class Source : std::uint8_t { kLiteral, kChosenDay, kTodayName };

  std::int16_t row = 0;  // 0 with column 0: continue at the cursor
  std::int16_t column = 0;
  Source source = Source::kLiteral;
  std::string_view literal;   // for kLiteral
  std::size_t chosenDay = 0;  // 1-based, for kChosenDay
  bool endsLine = true;

  [[nodiscard]] constexpr bool Positioned() const { return row != 0 || column != 0; }
};

constexpr ScreenItem Literal(std::int16_t row, std::int16_t column, std::string_view text, bool endsLine = true) {
  return {row, column, ScreenItem::Source::kLiteral, text, 0, endsLine};
}

constexpr ScreenItem ChosenDay(std::int16_t row, std::int16_t column, std::size_t day) {
  return {row, column, ScreenItem::Source::kChosenDay, {}, day, true};
}

// Today's name, written where the previous item left the cursor.
constexpr ScreenItem TodayNameContinued() { return {0, 0, ScreenItem::Source::kTodayName, {}, 0, true}; }

struct TriggerSettings {
  std::string_view moduleName;  // 8 characters, shown by the fatal error report
  std::span<const std::string_view> dayVariables;
  std::string_view triggerFileName;
  std::string_view triggerText;
  std::span<const ScreenItem> daysScreen;
  std::span<const ScreenItem> skipScreen;
  std::span<const ScreenItem> triggerScreen;
};

}  // namespace daytrigger::trigger
