// Running the real programs for end-to-end tests: on a chosen date (through
// faketime), with chosen environment entries, in a scratch directory.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/faketime_sharing.hpp"
#include "support/scratch_files.hpp"
#include "support/tmux_terminal.hpp"

namespace program_tests {

struct Program {
  const char* name;
  const char* path;
  const char* moduleName;
  const char* firstVariable;
  const char* triggerFileName;
  std::size_t triggerFileSize;
};

inline const Program kVorlidan{"vorlidan", VORLIDAN_PATH, "VORLIDAN", "MAILDAY1", "MAILGET.TXT", 69};
inline const Program kBexmundo{"bexmundo", BEXMUNDO_PATH, "BEXMUNDO", "PACKDAY1", "PACKIT.TXT", 71};

// What vorlidan's trigger file holds after a run on a chosen day.
inline constexpr const char* kMailTriggerLine =
    "\"This is Dummy File to Trigger a mail transfer, erase it after use\"\r\n";

// The credit line that closes every screen of both programs.
inline const std::string kCreditLine = "(c) daytrigger developers";

inline constexpr const char* kFriday = "2026-12-25 10:00:00";
inline constexpr const char* kTuesday = "2026-12-22 10:00:00";

// How long the pauses take. A run whose subject is not the pause and that
// nobody acts on while it runs may take them on a clock ten times faster:
// libfaketime speeds up the monotonic clock, and the sleeps with it, so a
// whole run takes a little over a second.
enum class Pauses { kReal, kFast };

// argv that runs the program with the entries, the local date set to `date`.
inline std::vector<std::string> ProgramArgv(const Program& program, const std::vector<std::string>& entries,
                                            const std::string& date, bool withoutOverridingRights = false,
                                            Pauses pauses = Pauses::kReal) {
  // env's own options ("-u NAME") first; later entries override earlier ones.
  std::vector<std::string> unset;
  std::vector<std::string> assignments;
  bool nameToUnset = false;
  for (const auto& entry : entries) {
    if (nameToUnset) {
      unset.insert(unset.end(), {"-u", entry});
      nameToUnset = false;
    } else if (entry == "-u") {
      nameToUnset = true;
    } else {
      assignments.push_back(entry);
    }
  }
  std::vector<std::string> argv = {"env"};
  argv.insert(argv.end(), unset.begin(), unset.end());
  // libfaketime preloaded directly, so that the program's process is the
  // one started here; the local date starts at `date` and runs on. Its
  // shared state is the test's, never left behind by a killed run.
  argv.insert(argv.end(), {std::string("LD_PRELOAD=") + FAKETIME_LIBRARY, testing_support::FaketimeSharedEntry(),
                           "ASAN_OPTIONS=verify_asan_link_order=0"});
  if (pauses == Pauses::kFast) {
    argv.push_back("FAKETIME=@" + date + " x10");
  } else {
    argv.insert(argv.end(), {"FAKETIME=@" + date, "FAKETIME_DONT_FAKE_MONOTONIC=1"});
  }
  argv.insert(argv.end(), assignments.begin(), assignments.end());
  // Root ignores file permissions; without the capabilities that override
  // them a read-only file is read-only for root too.
  if (withoutOverridingRights && ::geteuid() == 0) {
    argv.insert(argv.end(), {"setpriv", "--inh-caps=-all", "--bounding-set=-all"});
  }
  argv.emplace_back(program.path);
  return argv;
}

// Today's weekday in English capitals, from the local date: for the runs
// that libfaketime would disturb.
inline std::string TodaysName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  static constexpr const char* kNames[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                           "THURSDAY", "FRIDAY", "SATURDAY"};
  return kNames[local.tm_wday];
}

using testing_support::Mode;
using testing_support::ReadBytes;
using testing_support::ScratchDirectory;
using testing_support::WriteBytes;

// A shell with job control that runs the program as its foreground job
// (its standard output redirected by `redirect`, if given) and, once the job
// has stopped, runs `then` (the program's process id is in program.pid).
// Like an interactive shell, it takes the terminal back with its own
// settings first.
inline std::vector<std::string> UnderJobControl(const std::string& then, const std::vector<std::string>& program,
                                                const std::string& redirect = "") {
  std::vector<std::string> argv = {
      "sh", "-c", "set -m; sh -c 'echo $$ > program.pid; exec \"$@\" " + redirect + "' sh \"$@\"; stty sane; " + then,
      "sh"};
  argv.insert(argv.end(), program.begin(), program.end());
  return argv;
}

// Runs the program in its own session, with no controlling terminal (as
// under cron), standard input from /dev/null and standard output into a
// file; the program's process id goes to "program.pid" in the directory.
// Returns the exit status.
inline int RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& directory,
                              const std::string& standardOutput, const std::string& preamble = "") {
  std::string command = "cd " + testing_support::ShellQuote(directory) + " && " + preamble +
                        " sh -c 'echo $$ > program.pid; exec \"$@\"' sh";
  for (const auto& word : argv) {
    command += " " + testing_support::ShellQuote(word);
  }
  command += " < /dev/null > " + testing_support::ShellQuote(standardOutput) + " 2>&1";
  const int status = std::system(("setsid -w sh -c " + testing_support::ShellQuote(command)).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace program_tests
