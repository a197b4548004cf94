// The kinds of job that the runner runs, one for each day-trigger program:
// what the program is, the variables that set the job, and how the job is
// named in what the runner says. The program's own facts (its name, day
// variables, trigger file) come from its settings record.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "trigger/trigger_settings.hpp"

namespace daytrigger::runner {

struct JobKind {
  std::string_view kind;                          // as the runner is told it: "mail"
  std::string_view prefix;                        // of the job's variables: MAIL_JOB, MAIL_DIR
  std::span<const std::string_view> defaultDays;  // when no day variable is set, lower case
  std::string_view what;                          // "the mail transfer"
  const trigger::TriggerSettings* program;

  // vorlidan: the program's name, its module name in lower case.
  [[nodiscard]] std::string ProgramName() const;
  // VORLIDAN: the variable that names another program, the module name.
  [[nodiscard]] std::string_view ProgramVariable() const { return program->moduleName; }
  [[nodiscard]] std::string JobVariable() const { return std::string(prefix) + "_JOB"; }
  [[nodiscard]] std::string DirectoryVariable() const { return std::string(prefix) + "_DIR"; }
  [[nodiscard]] std::string_view TriggerFile() const { return program->triggerFileName; }
  [[nodiscard]] std::span<const std::string_view> DayVariables() const { return program->dayVariables; }
  // "MAILDAY1 to MAILDAY4", "PACKDAY1 and PACKDAY2".
  [[nodiscard]] std::string DayVariablesText() const;
  // "Monday and Thursday".
  [[nodiscard]] std::string DefaultDaysText() const;
  // What the program writes just before today's name on its days screen.
  [[nodiscard]] std::string_view TodayPrefix() const;
};

// Every kind, in the order --help lists them.
[[nodiscard]] std::span<const JobKind> JobKinds();
// The kind of that name, or nothing.
[[nodiscard]] const JobKind* FindJobKind(std::string_view kind);

}  // namespace daytrigger::runner
