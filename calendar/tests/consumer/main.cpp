// Prints what the installed library says of one date, and exits non-zero if
// it differs from the known answer.
#include <calendar/calendar.hpp>

#include <cstdio>
#include <string>

int main() {
  const std::string name = calendar::DayName("12-25-2024");
  const auto dayNumber = calendar::Date2Julian("12-25-2024");
  std::printf("%s %d %d-%d-%d\n", name.c_str(), static_cast<int>(dayNumber), calendar::DateMonth("12-25-2024"),
              calendar::DateDay("12-25-2024"), calendar::DateYear("12-25-2024"));
  return (name == "Wednesday" && dayNumber == 2460670) ? 0 : 1;
}
