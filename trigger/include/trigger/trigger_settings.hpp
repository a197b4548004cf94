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
  std::string_view moduleName;  // up to 8 characters, shown by the fatal error report
  std::span<const std::string_view> dayVariables;
  std::string_view triggerFileName;
  std::string_view triggerText;
  std::span<const ScreenItem> daysScreen;
  std::span<const ScreenItem> skipScreen;
  std::span<const ScreenItem> triggerScreen;
};

namespace settings_rules {

inline constexpr std::size_t kLongestModuleName = 8;
inline constexpr std::size_t kLongestFileName = 255;  // a file name's limit on Linux file systems
inline constexpr std::int16_t kRows = 25;
inline constexpr std::int16_t kColumns = 80;

// Not constexpr: reached while a settings record is checked at compile
// time, it stops the compilation, and the compiler shows the broken rule.
void Broken(const char* rule);

constexpr bool HasAnyOf(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

constexpr void CheckScreen(std::span<const ScreenItem> items, std::size_t dayVariables) {
  for (const ScreenItem& item : items) {
    if (item.Positioned() && (item.row < 1 || item.row > kRows || item.column < 1 || item.column > kColumns)) {
      Broken("a screen item's row is 1 to 25 and its column 1 to 80 (or both 0: it continues at the cursor)");
    }
    if (item.source == ScreenItem::Source::kChosenDay && (item.chosenDay < 1 || item.chosenDay > dayVariables)) {
      Broken("a chosen day's index is 1 to the number of day variables");
    }
  }
}

}  // namespace settings_rules

// A program's settings as they must be, checked when the program is
// compiled: a record that breaks a rule does not compile, and the error
// names the rule.
consteval TriggerSettings CheckedSettings(const TriggerSettings& settings) {
  using namespace settings_rules;
  if (settings.moduleName.empty() || settings.moduleName.size() > kLongestModuleName) {
    Broken("the module name has 1 to 8 characters");
  }
  if (settings.dayVariables.empty()) {
    Broken("there is at least one day variable");
  }
  for (const std::string_view name : settings.dayVariables) {
    if (name.empty() || HasAnyOf(name, std::string_view("=\0", 2))) {
      Broken("a day variable's name is not empty and holds no = and no NUL");
    }
  }
  const std::string_view file = settings.triggerFileName;
  if (file.empty() || file.size() > kLongestFileName || file == "." || file == ".." ||
      HasAnyOf(file, std::string_view("/\0", 2))) {
    Broken("the trigger file's name has 1 to 255 bytes, no / and no NUL, and is not . or ..");
  }
  if (settings.triggerText.empty() || HasAnyOf(settings.triggerText, std::string_view("\r\n\0", 3))) {
    Broken("the trigger text is one line: not empty, without CR, LF or NUL");
  }
  for (const auto screen : {settings.daysScreen, settings.skipScreen, settings.triggerScreen}) {
    CheckScreen(screen, settings.dayVariables.size());
  }
  return settings;
}

}  // namespace daytrigger::trigger
