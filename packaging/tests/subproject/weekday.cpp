// The parent project's own program, built with daytrigger's calendar.
#include <daytrigger/calendar.hpp>

int main() { return daytrigger::calendar::DayName("12-25-2026") == "Friday" ? 0 : 1; }
