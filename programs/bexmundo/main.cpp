// bexmundo: creates PACKIT.TXT on the chosen pack days.
#include "program_settings.hpp"
#include "trigger/run_day_trigger.hpp"

int main() { return daytrigger::trigger::RunDayTrigger(daytrigger::programs::kBexmundoSettings); }
