#include "runner/run_if_due.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory_name.hpp"
#include "job_lock.hpp"
#include "options.hpp"
#include "program_output.hpp"
#include "run_context.hpp"
#include "runner/job_environment.hpp"
#include "runner/job_kinds.hpp"
#include "settings_read.hpp"

namespace daytrigger::runner {

std::string ErrorText(int error) { return std::strerror(error); }

namespace {

constexpr std::string_view kRunnerName = "run-if-due";
constexpr std::string_view kLockWaitVariable = "DAYTRIGGER_LOCK_WAIT";
constexpr std::int32_t kDefaultLockWait = 600;
constexpr std::size_t kLongestLockWait = 9;  // digits: at most 999999999 s

// Closes a descriptor at the end of its scope.
class Held {
 public:
  Held(trigger::DirectoryCalls& files, int fd) : files_(files), fd_(fd) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (fd_ >= 0) {
      files_.Close(fd_);
    }
  }
  [[nodiscard]] int Fd() const { return fd_; }

 private:
  trigger::DirectoryCalls& files_;
  int fd_;
};

// The trigger file as one look at its name saw it: what must not change
// between the program's end and its removal.
struct Identity {
  mode_t type = 0;
  uid_t owner = 0;
  nlink_t links = 0;
  dev_t device = 0;
  ino_t inode = 0;

  bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const struct stat& status) {
  return {static_cast<mode_t>(status.st_mode & S_IFMT), status.st_uid, status.st_nlink, status.st_dev, status.st_ino};
}

std::optional<std::int32_t> LockWaitSeconds(std::string_view text) {
  if (text.empty()) {
    return kDefaultLockWait;
  }
  if (text.size() > kLongestLockWait) {
    return std::nullopt;
  }
  std::int32_t seconds = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    seconds = seconds * 10 + (c - '0');
  }
  return seconds;
}

std::string EnterFailure(int error) {
  switch (error) {
    case ENOENT:
      return "there is no such directory";
    case ENOTDIR:
      return "it is not a directory";
    case EACCES:
      return "permission denied";
    default:
      return ErrorText(error);
  }
}

RunEnd EndBy(int signal) { return {128 + signal, signal}; }

class JobRun {
 public:
  JobRun(RunContext& run, JobEnvironment environment, const Options& options)
      : run_(run), kind_(run.kind), environment_(std::move(environment)), options_(options) {}

  RunEnd Run() {
    if (options_.settingsFile && !ApplySettingsFile(run_, *options_.settingsFile, environment_)) {
      return {status::kWrongSettings, 0};
    }
    ChooseDays();
    if (environment_.Get(kind_.JobVariable()).empty()) {
      run_.Say("set " + kind_.JobVariable() + " to " + std::string(kind_.what));
      return {status::kWrongSettings, 0};
    }
    const std::string wait = environment_.Get(kLockWaitVariable);
    const auto waitSeconds = LockWaitSeconds(wait);
    if (!waitSeconds) {
      run_.Say(std::string(kLockWaitVariable) + " must be a whole number of seconds (at most 999999999), not '" + wait +
               "'");
      return {status::kWrongSettings, 0};
    }
    program_ = environment_.Get(kind_.ProgramVariable());
    if (program_.empty()) {
      program_ = host().InstalledProgram(kind_.ProgramName());
    }

    const Held directory(files(), EnterDirectory());
    if (directory.Fd() < 0) {
      return {status::kCannotEnterDirectory, 0};
    }
    GiveHome();
    if (options_.dryRun) {
      return DryRun();
    }
    // The program and the job start in the directory, named as the caller
    // names it (a shell's pwd then says it so; one that finds PWD wrong
    // asks the system instead).
    if (run_.directory.starts_with('/')) {
      environment_.Set("PWD", run_.directory);
    }
    const TakenLock lock = TakeLock(run_, directory.Fd(), *waitSeconds);
    if (lock.fd < 0) {
      return lock.end;
    }
    const Held held(files(), lock.fd);
    return RunWithLock(directory.Fd());
  }

 private:
  [[nodiscard]] Host& host() const { return run_.platform.host; }
  [[nodiscard]] trigger::DirectoryCalls& files() const { return run_.platform.files; }
  [[nodiscard]] std::string TriggerFile() const { return std::string(kind_.TriggerFile()); }

  // The chosen days as said in the decision line; without any, the
  // kind's defaults go to the program.
  void ChooseDays() {
    for (const std::string_view variable : kind_.DayVariables()) {
      const std::string value = environment_.Get(variable);
      if (!value.empty()) {
        chosenDays_ += (chosenDays_.empty() ? "" : ", ") + value;
      }
    }
    if (chosenDays_.empty()) {
      for (std::size_t i = 0; i < kind_.defaultDays.size() && i < kind_.DayVariables().size(); ++i) {
        environment_.Set(kind_.DayVariables()[i], kind_.defaultDays[i]);
      }
      chosenDays_ = "none set, so " + kind_.DefaultDaysText();
    }
  }

  // Opens the job's directory (the current one when none is set, taken as
  // it is, without walking its path again) and enters it; the descriptor,
  // or -1 after saying why not.
  int EnterDirectory() {
    const std::string given = environment_.Get(kind_.DirectoryVariable());
    const std::string name = given.empty() ? "." : given;
    const std::string starting = host().StartingDirectoryName(environment_.Get("PWD"));
    const int fd = files().OpenAt(AT_FDCWD, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    const int error = fd < 0 ? errno : host().EnterDirectory(fd);
    if (error != 0) {
      run_.Say("cannot enter the directory " + name + ": " + EnterFailure(error));
      if (fd >= 0) {
        files().Close(fd);
      }
      return -1;
    }
    run_.directory = DirectoryName(starting, name);
    return fd;
  }

  // A job started without HOME (as a service) gets its user's home, or,
  // for a user without one (a service's dynamic user), the directory,
  // where it may keep its configuration.
  void GiveHome() {
    if (!environment_.Get("HOME").empty()) {
      return;
    }
    std::string home = host().HomeOf(host().EffectiveUser());
    if (home.empty() || home == "/" || !host().IsDirectory(home)) {
      home = run_.directory;
    }
    environment_.Set("HOME", home);
  }

  // The decision, in one line where somebody reads it as it comes.
  void Tell(const std::string& line) const {
    if (host().DecisionIsRead(environment_.Get("JOURNAL_STREAM"))) {
      run_.Say(line);
    }
  }

  [[nodiscard]] std::string Today() const { return "today is " + today_; }

  // Runs the program in the current directory; nothing when it made its
  // decision, or the end of the run.
  std::optional<RunEnd> RunProgram() {
    const std::string name = kind_.ProgramName();
    std::string output;
    const ChildEnd end = run_.platform.processes.RunProgram(program_, environment_.Entries(), output);
    switch (end.how) {
      case ChildEnd::How::kNotStarted:
        run_.Say("cannot run " + program_ + ": " + ErrorText(end.number) + run_.NotRun());
        return RunEnd{status::kProgramFailed, 0};
      case ChildEnd::How::kSignalled:
        run_.Say(name + " was ended by signal " + std::to_string(end.number) + run_.NotRun());
        return RunEnd{status::kProgramFailed, 0};
      case ChildEnd::How::kCutShort:
        run_.Say("ended by signal " + std::to_string(end.number) + " while " + name + " ran" + run_.NotRun());
        return EndBy(end.number);
      case ChildEnd::How::kExited:
        break;
    }
    if (end.number != 0) {
      run_.Say(program_ + " ended with status " + std::to_string(end.number) + ", not 0" + run_.NotRun());
      return RunEnd{status::kProgramFailed, 0};
    }
    const std::string report = FindReport(output, kind_.ProgramVariable());
    if (!report.empty()) {
      run_.Say(name + ": " + report);
      return RunEnd{status::kProgramFailed, 0};
    }
    today_ = FindToday(output, kind_.TodayPrefix());
    if (today_.empty()) {
      today_ = "an unknown day";
    }
    return std::nullopt;
  }

  // The program decides in a directory of the runner's own, and nothing in
  // the job's directory is touched.
  RunEnd DryRun() {
    std::string path;
    const Held scratch(files(), host().MakeScratchDirectory(path));
    if (scratch.Fd() < 0) {
      run_.Say("cannot make a directory for the dry run: " + ErrorText(errno));
      return {status::kCannotBeginCleanly, 0};
    }
    RunEnd end;
    if (const int error = host().EnterDirectory(scratch.Fd()); error != 0) {
      run_.Say("cannot enter the dry run's directory " + path + ": " + ErrorText(error));
      end = {status::kCannotBeginCleanly, 0};
    } else if (const auto ended = RunProgram()) {
      end = *ended;
    } else {
      struct stat status = {};
      const std::string file = TriggerFile();
      if (files().StatAt(scratch.Fd(), file.c_str(), status, AT_SYMLINK_NOFOLLOW) == 0) {
        (void)files().UnlinkAt(scratch.Fd(), file.c_str(), 0);
        run_.Say(Today() + ", a chosen day (" + chosenDays_ + "): " + std::string(kind_.what) + " would run in " +
                 run_.directory);
      } else {
        run_.Say(Today() + ", not a chosen day (" + chosenDays_ + "): " + std::string(kind_.what) +
                 " would not run in " + run_.directory);
      }
    }
    host().RemoveScratchDirectory(path);
    return end;
  }

  RunEnd RunWithLock(int directory) {
    const std::string file = TriggerFile();
    if (!RemoveLeftOver(directory)) {
      return {status::kCannotBeginCleanly, 0};
    }
    if (const auto ended = RunProgram()) {
      return *ended;
    }
    // Only a regular file of this user's with no other name is the
    // program's sign: one that another user made or linked there meanwhile
    // (a shared directory) is not.
    struct stat made = {};
    if (files().StatAt(directory, file.c_str(), made, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {
        run_.Say("cannot look at the " + file + " in " + run_.directory + ": " + ErrorText(errno) + run_.NotRun());
        return {status::kCannotBeginCleanly, 0};
      }
      Tell(Today() + ", not a chosen day (" + chosenDays_ + "): " + std::string(kind_.what) + " is not due");
      return {status::kDoneOrNotDue, 0};
    }
    if (!S_ISREG(made.st_mode) || made.st_uid != host().EffectiveUser() || made.st_nlink != 1) {
      run_.Say("the " + file + " in " + run_.directory + " was not made by " + kind_.ProgramName() + " for this run" +
               run_.NotRun());
      return {status::kCannotBeginCleanly, 0};
    }
    return RunJob(directory, IdentityOf(made));
  }

  // What stands under the trigger file's name before the program runs is
  // not this run's. A directory is left for the program to refuse with its
  // report; anything else must go, or the job is not run.
  bool RemoveLeftOver(int directory) {
    const std::string file = TriggerFile();
    struct stat status = {};
    if (files().StatAt(directory, file.c_str(), status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(status.st_mode)) {
      return true;
    }
    if (files().UnlinkAt(directory, file.c_str(), 0) != 0 &&
        files().StatAt(directory, file.c_str(), status, AT_SYMLINK_NOFOLLOW) == 0) {
      run_.Say("cannot remove the " + file + " left in " + run_.directory + " before this run" + run_.NotRun());
      return false;
    }
    return true;
  }

  RunEnd RunJob(int directory, const Identity& made) {
    const std::string file = TriggerFile();
    const std::string chosenDay = Today() + ", a chosen day";
    const std::string kept = " in " + run_.directory + "; " + file + " kept";
    const ChildEnd end = run_.platform.processes.RunJob(kind_.JobVariable(), environment_.Entries());
    switch (end.how) {
      case ChildEnd::How::kNotStarted:
        run_.Say(chosenDay + ": the job could not be started (/bin/sh: " + ErrorText(end.number) + ")" + kept);
        return {127, 0};
      case ChildEnd::How::kSignalled:
        run_.Say(chosenDay + ": the job was ended by signal " + std::to_string(end.number) + kept);
        return {128 + end.number, 0};
      case ChildEnd::How::kCutShort:
        run_.Say("ended by signal " + std::to_string(end.number) + " while " + std::string(kind_.what) + " ran" + kept);
        return EndBy(end.number);
      case ChildEnd::How::kExited:
        break;
    }
    if (end.number != 0) {
      run_.Say(chosenDay + ": job failed (" + std::to_string(end.number) + ")" + kept);
      return {end.number, 0};
    }
    // After the job only that very file is removed; the job may have
    // removed it itself.
    struct stat after = {};
    if (files().StatAt(directory, file.c_str(), after, AT_SYMLINK_NOFOLLOW) == 0) {
      if (IdentityOf(after) != made) {
        run_.Say("the " + file + " in " + run_.directory +
                 " was replaced during the job; it is left for the next run to remove");
        return {status::kDoneOrNotDue, 0};
      }
      (void)files().UnlinkAt(directory, file.c_str(), 0);
    }
    Tell(chosenDay + " (" + chosenDays_ + "): " + std::string(kind_.what) + " ran in " + run_.directory +
         " and succeeded");
    return {status::kDoneOrNotDue, 0};
  }

  RunContext& run_;
  const JobKind& kind_;
  JobEnvironment environment_;
  const Options& options_;
  std::string chosenDays_;
  std::string program_;
  std::string today_;
};

std::string KindNames() {
  std::string names;
  for (const JobKind& kind : JobKinds()) {
    names += (names.empty() ? "" : " or ") + std::string(kind.kind);
  }
  return names;
}

}  // namespace

RunEnd RunIfDue(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                RunnerPlatform& platform) {
  Host& host = platform.host;
  const std::string runner(kRunnerName);
  if (arguments.empty() || arguments.front().starts_with("-")) {
    if (!arguments.empty() && arguments.front() == "--help") {
      host.Print(RunnerHelp());
      return {};
    }
    if (!arguments.empty() && arguments.front() == "--version") {
      host.Print(VersionLine(runner));
      return {};
    }
    host.Say(runner + ": the kind of job (" + KindNames() + ") comes first (see " + runner + " --help)");
    return {status::kWrongSettings, 0};
  }
  const JobKind* kind = FindJobKind(arguments.front());
  if (kind == nullptr) {
    host.Say(runner + ": no such kind of job: " + arguments.front() + " (" + KindNames() + ")");
    return {status::kWrongSettings, 0};
  }
  if (arguments.size() < 2) {
    host.Say(runner + ": the name to speak under follows the kind of job (see " + runner + " --help)");
    return {status::kWrongSettings, 0};
  }
  RunContext run{*kind, arguments[1], platform, {}};
  const Options options = ReadOptions({arguments.begin() + 2, arguments.end()}, run.name);
  switch (options.action) {
    case Options::Action::kHelp:
      host.Print(JobScriptHelp(*kind, run.name));
      return {};
    case Options::Action::kVersion:
      host.Print(VersionLine(run.name));
      return {};
    case Options::Action::kWrong:
      run.Say(options.wrong);
      return {status::kWrongSettings, 0};
    case Options::Action::kRun:
      break;
  }
  return JobRun(run, JobEnvironment(environment), options).Run();
}

}  // namespace daytrigger::runner
