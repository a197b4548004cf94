/*
 * Turns a settings file into entries of the job's environment, or into messages and false. The
 * descriptor passes a check of type, owner and mode before a byte is read, so the text parsed
 * comes from the very file that was judged, whatever happens to its name meanwhile. Between the
 * steps failure travels as text, where an empty reason means success. The environment is touched
 * only after the whole text has parsed without a refusal, so a refused file leaves it as it was.
 */
#include "settings_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "file_description.hpp"
#include "runner/settings_file.hpp"

namespace daytrigger::runner {

namespace {

std::string OpenFailure(int error) {
  switch (error) {
    case ENOENT:
      return "there is no such file";
    case ELOOP:
      return "it is a symbolic link, which is not followed";
    case EACCES:
      return "permission denied";
    default:
      return ErrorText(error);
  }
}

// The whole text of the open file; false with errno set when a read fails.
bool ReadAll(trigger::DirectoryCalls& files, int fd, std::string& text) {
  char buffer[4096];
  for (;;) {
    const auto count = files.Read(fd, buffer, sizeof buffer);
    if (count == 0) {
      return true;
    }
    if (count < 0) {
      // A signal that came before any byte was read is no failure; the same read is tried again.
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
}

// Why the open file is not read, empty when it is; its text in `text`.
std::string Unreadable(const RunContext& run, const std::string& path, int fd, std::string& text) {
  auto& files = run.platform.files;
  const Host& host = run.platform.host;
  const std::string cannotRead = "cannot read the settings file " + path + ": ";
  struct stat status = {};
  if (files.Fstat(fd, status) != 0) {
    return cannotRead + ErrorText(errno);
  }
  if (!S_ISREG(status.st_mode)) {
    return cannotRead + "it is a " + KindOfFile(status) + ", not a regular file";
  }
  // Root's file with mode 0644 passes, and so does the effective user's own with 0600; 0664 is
  // refused even when root owns it, since its group could write it.
  if ((status.st_uid != 0 && status.st_uid != host.EffectiveUser()) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "the settings file " + path + " is not read: it must belong to root or to " +
           UserText(host, host.EffectiveUser()) + " and be writable by nobody else (it is " +
           UserText(host, status.st_uid) + " " + ModeText(status.st_mode) + ")";
  }
  if (!ReadAll(files, fd, text)) {
    return cannotRead + ErrorText(errno);
  }
  return {};
}

}  // namespace

bool ApplySettingsFile(const RunContext& run, const std::string& path, JobEnvironment& environment) {
  auto& files = run.platform.files;
  // O_NONBLOCK keeps a named pipe without a writer from holding the open up for good; it opens at
  // once and is then refused as no regular file.
  const int fd = files.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    run.Say("cannot read the settings file " + path + ": " + OpenFailure(errno));
    return false;
  }
  std::string text;
  const std::string failure = Unreadable(run, path, fd, text);
  files.Close(fd);
  if (!failure.empty()) {
    run.Say(failure);
    return false;
  }

  const ParsedSettings parsed = ParseSettings(text);
  for (const SettingsRefusal& refusal : parsed.refusals) {
    run.Say("the settings file " + path + " is not read: line " + std::to_string(refusal.line) + ": " + refusal.reason +
            (refusal.suggestion.empty() ? "" : "; write " + refusal.suggestion + " instead"));
  }
  if (!parsed.refusals.empty()) {
    return false;
  }
  for (const SettingsAssignment& assignment : parsed.assignments) {
    environment.Set(assignment.name, assignment.value);
  }
  return true;
}

}  // namespace daytrigger::runner
