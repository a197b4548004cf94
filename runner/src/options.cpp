/*
 * Reads the options that follow the kind and the name, and words the help and version texts.
 * ReadOptions prints nothing and opens no file: it reports through the action, and its caller acts
 * on that. The help for a script and for the runner share Row and OptionRows, so that their tables
 * line up and list the same options.
 */
#include "options.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runner/job_kinds.hpp"

namespace daytrigger::runner {

namespace {

constexpr std::string_view kSettingsOption = "--settings";

// A line of the help's tables: the item, then its meaning at column 27.
std::string Row(std::string_view item, std::string_view meaning) {
  // The meaning follows 26 characters. "--dry-run" with its indent takes 11, so 15 spaces are
  // added; an item of more than 22 characters gets two spaces and pushes its meaning to the right.
  constexpr std::size_t kMeaningColumn = 26;
  std::string row = "  " + std::string(item);
  row += row.size() + 2 <= kMeaningColumn ? std::string(kMeaningColumn - row.size(), ' ') : std::string("  ");
  return row + std::string(meaning) + "\n";
}

std::string OptionRows() {
  // The row with an empty item carries on the meaning of the row above it.
  return Row("--settings FILE", "read the variables from FILE first: NAME=VALUE lines") +
         Row("", "in sh's quoting, never run") + Row("--dry-run", "say whether the job is due today, and run nothing") +
         Row("--help", "show this help and exit") + Row("--version", "show the version and exit");
}

}  // namespace

Options ReadOptions(const std::vector<std::string>& options, const std::string& name) {
  Options read;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const std::string_view option = options[i];
    if (option == kSettingsOption) {
      // Checked before the step to the next element, which would otherwise run past the end.
      if (i + 1 == options.size()) {
        read.action = Options::Action::kWrong;
        read.wrong = "--settings needs the name of a file";
        return read;
      }
      // The next element is taken whatever it looks like, so "--settings --help" names a file
      // called --help. When the option is given twice, the last file wins.
      read.settingsFile = options[++i];
    } else if (option.starts_with(std::string(kSettingsOption) + "=")) {
      // "--settings=" sets an empty file name, which is not the same as leaving settingsFile
      // unset. The '=' is part of the test, so "--settingsX" falls through to the unknown options.
      read.settingsFile = std::string(option.substr(kSettingsOption.size() + 1));
    } else if (option == "--dry-run") {
      read.dryRun = true;
    } else if (option == "--help") {
      // What stands after this is not looked at, even if it is wrong; a wrong option before it has
      // already ended the reading.
      read.action = Options::Action::kHelp;
      return read;
    } else if (option == "--version") {
      read.action = Options::Action::kVersion;
      return read;
    } else {
      read.action = Options::Action::kWrong;
      read.wrong = "unknown option: " + std::string(option) + " (see " + name + " --help)";
      return read;
    }
  }
  return read;
}

std::string JobScriptHelp(const JobKind& kind, const std::string& name) {
  // The program and the days come from the kind's table entry, so that the help follows a change
  // there.
  const std::string program = kind.ProgramName();
  const std::string days = kind.DayVariablesText();
  return "Usage: " + name + " [--settings FILE] [--dry-run]\n" + "Runs " + std::string(kind.what) + " (" +
         kind.JobVariable() + ") in " + kind.DirectoryVariable() + " when " + program + " says that\n" +
         "today is one of the days in " + days + ".\n\n" + OptionRows() + "\n" +
         Row(kind.JobVariable(), "the command, run by sh") +
         Row(kind.DirectoryVariable(), "where " + std::string(kind.TriggerFile()) + " is made (default: here)") +
         Row(days, "the days (default: " + kind.DefaultDaysText() + ")") +
         Row(kind.ProgramVariable(), "another program than " + program) +
         Row("DAYTRIGGER_LOCK_WAIT", "seconds to wait for an earlier run (default: 600)") +
         "\nExit status: 0 not due, or the job succeeded; 1 the directory cannot be\n"
         "entered; 2 no job, or a wrong option or setting; 3 " +
         program +
         " failed or\n"
         "cannot be run; 4 the run cannot begin cleanly; otherwise the job's own.\n"
         "See daytrigger-jobs(8).\n";
}

std::string RunnerHelp() {
  std::string kinds;
  std::string scripts;
  for (const JobKind& kind : JobKinds()) {
    // The first kind goes in without a bar, giving "mail|pack" for the two in the table.
    kinds += (kinds.empty() ? "" : "|") + std::string(kind.kind);
    scripts += Row(std::string(kind.kind) + "-if-due.sh",
                   "run-if-due " + std::string(kind.kind) + " " + std::string(kind.kind) + "-if-due.sh [OPTION]...");
  }
  return "Usage: run-if-due " + kinds + " NAME [--settings FILE] [--dry-run]\n" +
         "Runs a daytrigger job on the days its program chooses, saying its lines\n"
         "under NAME. The job scripts beside it call it so:\n\n" +
         scripts + "\n" + OptionRows() + "\nSee daytrigger-jobs(8).\n";
}

std::string VersionLine(const std::string& name) {
  // The build must define DAYTRIGGER_VERSION as a string literal.
  constexpr std::string_view kVersion = DAYTRIGGER_VERSION;
  return name + " (daytrigger) " + std::string(kVersion) + "\n";
}

}  // namespace daytrigger::runner
