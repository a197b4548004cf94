// The settings file: lines of NAME=VALUE in sh's quoting, read as sh reads
// them, but never run. A line that sh would run, expand or redirect is
// refused with the form to write instead, so that nothing in the file can
// act before a job is due.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace daytrigger::runner {

struct SettingsAssignment {
  std::string name;
  std::string value;
  std::int32_t line = 0;  // where the assignment begins, from 1
};

struct SettingsRefusal {
  std::int32_t line = 0;
  std::string reason;      // what sh would do with the line
  std::string suggestion;  // the assignment to write instead; empty when there is none
};

struct ParsedSettings {
  std::vector<SettingsAssignment> assignments;  // in the file's order
  std::vector<SettingsRefusal> refusals;        // every refused line; none when the file is sound
};

// Reads the whole text of a settings file. Blank lines, comments and
// NAME=VALUE lines, VALUE one word as sh reads it: unquoted characters,
// '...', "..." with sh's backslash rules, a backslash and a line end
// joining lines, and a # after blanks starting a comment.
[[nodiscard]] ParsedSettings ParseSettings(std::string_view text);

// `text` in single quotes, each ' in it written as '\''.
[[nodiscard]] std::string SingleQuoted(std::string_view text);

}  // namespace daytrigger::runner
