// vorlidan: creates MAILGET.TXT on the chosen mail days.
#include "program_settings.hpp"
#include "trigger/run_day_trigger.hpp"

int main() { return daytrigger::trigger::RunDayTrigger(daytrigger::programs::kVorlidanSettings); }
