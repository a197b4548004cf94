// The settings file's lines: each one read as sh reads it, with dash
// itself as the judge of every value the reader takes, and every line that
// sh would run, expand or redirect refused with the form to write instead.
#include "runner/settings_file.hpp"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch_files.hpp"

namespace {

using daytrigger::runner::ParsedSettings;
using daytrigger::runner::ParseSettings;

// Two tables drive most of the checks: texts that ParseSettings must turn into assignments, and
// texts it must refuse with a reason and, for some, a line to write instead. An accepted value is
// compared with the table and then, where dash can be executed, with what dash holds after reading
// the same bytes, so a mistake shared by the reader and the table still shows. The later tests
// feed a suggestion back to the reader, count lines across quoted and joined ones, and pin down
// the quoting itself. The tests share no state and can run in any order.
constexpr const char* kDash = "/bin/dash";

// The value of `name` after dash reads `text` as a file of assignments,
// or nothing when dash says anything on standard error or fails.
std::optional<std::string> DashValue(const std::string& text, const std::string& name) {
  const testing_support::ScratchDirectory scratch;
  const std::string file = scratch.File("settings");
  testing_support::WriteBytes(file, text);
  // The script stays in single quotes so that popen's shell leaves $1 for dash, where the word
  // dash is $0 and the file is $1. With env -i the value can come only from the file, not from the
  // test's own environment. The name is spliced into the script as it is, so it must be a plain
  // variable name. printf %s adds no line end, so a value such as "friday " comes back with its
  // blank and nothing more.
  const std::string command = "/usr/bin/env -i " + std::string(kDash) + " -c 'set -a; . \"$1\"; printf %s \"$" + name +
                              "\"' dash '" + file + "' 2> '" + scratch.File("err") + "'";
  FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) {
    return std::nullopt;
  }
  std::string value;
  char buffer[256];
  size_t count = 0;
  while ((count = ::fread(buffer, 1, sizeof buffer, out)) > 0) {
    // Appending by count rather than as a C string keeps the output byte for byte, whatever the
    // buffer held before.
    value.append(buffer, count);
  }
  const int status = ::pclose(out);
  // Both checks are needed: a command in the file that is not found does not stop dash, and the
  // status is then that of the printf after it, so only the err file tells. That file is read
  // after pclose, when the shell has ended.
  if (status != 0 || !testing_support::ReadBytes(scratch.File("err")).empty()) {
    return std::nullopt;
  }
  return value;
}

struct Taken {
  const char* what;
  // The bytes of a whole file, not of one line: some rows hold several lines, and some end without
  // a line end.
  std::string text;
  std::string name;
  std::string value;  // as the reader must take it; dash must agree
};

std::vector<Taken> TakenLines() {
  // The texts are shell quoting inside C++ escapes. The row on backslashes in double quotes is, in
  // the file, A="a\b\$c\"d\\e\`f": there a backslash goes only before $, a double quote, a
  // backquote, another backslash or a line end, so \b keeps its own and the value is a\b$c"d\e`f.
  return {
      {"a plain value", "MAILDAY1=friday\n", "MAILDAY1", "friday"},
      {"a comment after the value", "MAILDAY1=friday  # the first day\n", "MAILDAY1", "friday"},
      {"blanks after the value", "MAILDAY1=monday   \n", "MAILDAY1", "monday"},
      {"a quoted blank", "MAILDAY2='friday '\n", "MAILDAY2", "friday "},
      {"single quotes keep everything", "MAIL_JOB='printf \"%s\\n\" one $x `id` > out; :'\n", "MAIL_JOB",
       "printf \"%s\\n\" one $x `id` > out; :"},
      {"double quotes around single ones", "MAIL_JOB=\"echo 'a  b' c > out\"\n", "MAIL_JOB", "echo 'a  b' c > out"},
      {"backslashes in double quotes", "A=\"a\\b\\$c\\\"d\\\\e\\`f\"\n", "A", "a\\b$c\"d\\e`f"},
      {"a single quote spanning lines", "MAIL_JOB='echo one \\\ntwo > out'\n", "MAIL_JOB", "echo one \\\ntwo > out"},
      {"a double quote spanning lines", "A=\"a\nb\"\n", "A", "a\nb"},
      {"a backslash and line end join lines", "A=a\\\nb\n", "A", "ab"},
      {"a backslash and line end inside double quotes", "A=\"a\\\nb\"\n", "A", "ab"},
      {"an escaped blank", "A=a\\ b\n", "A", "a b"},
      {"an escaped dollar", "A=\\$HOME\n", "A", "$HOME"},
      {"quoted pieces side by side", "A='a'\"b\"c\n", "A", "abc"},
      {"a # inside a word", "A=a#b\n", "A", "a#b"},
      {"glob characters are not expanded", "A=a*b?[c]{d,e}\n", "A", "a*b?[c]{d,e}"},
      {"a quoted tilde", "A=x:'~'\n", "A", "x:~"},
      {"a tilde inside a word", "A=a~b\n", "A", "a~b"},
      {"a percent sign", "MAIL_JOB=date\\ +%T\n", "MAIL_JOB", "date +%T"},
      {"an empty value", "A=\n", "A", ""},
      {"an empty quoted value", "A=''\n", "A", ""},
      {"a carriage return is a byte of the value", "MAILDAY1=friday\r\n", "MAILDAY1", "friday\r"},
      {"bytes above 127", "A=\xc3\xa9t\xe9\n", "A", "\xc3\xa9t\xe9"},
      {"leading blanks", "  \tA=indented\n", "A", "indented"},
      {"a backslash at the end of the file", "A=x\\", "A", "x\\"},
      {"no line end at the end of the file", "A=last", "A", "last"},
      {"the last of two assignments", "A=first\n# between\n\nA=second\n", "A", "second"},
      {"the old form's plain path", "MAIL_JOB=/usr/local/bin/fetch-mail\n", "MAIL_JOB", "/usr/local/bin/fetch-mail"},
      {"an equals sign in the value", "A=MON=DAY\n", "A", "MON=DAY"},
  };
}

TEST(SettingsFile, TakesEachValueAsDashDoes) {
  const bool haveDash = ::access(kDash, X_OK) == 0;
  for (const Taken& line : TakenLines()) {
    SCOPED_TRACE(line.what);
    const ParsedSettings parsed = ParseSettings(line.text);
    // The reason is streamed only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(parsed.refusals.empty()) << parsed.refusals.front().reason;
    ASSERT_FALSE(parsed.assignments.empty());
    // The last assignment counts because sh lets a later one replace an earlier one: the row with
    // A=first and A=second expects second.
    const auto& last = parsed.assignments.back();
    EXPECT_EQ(last.name, line.name);
    EXPECT_EQ(last.value, line.value);
    if (haveDash) {
      // An empty optional equals no string, so a complaint from dash fails the row even where the
      // expected value is empty.
      EXPECT_EQ(DashValue(line.text, line.name), last.value);
    }
  }
  // The skip comes after the loop, so the table has been checked in full by then and a failure
  // there is still reported.
  if (!haveDash) {
    GTEST_SKIP() << "no " << kDash << " to read the same lines: values checked against the table alone";
  }
}

struct Refused {
  const char* what;
  std::string text;
  std::string reason;      // the start of what the refusal says
  std::string suggestion;  // empty: none
};

std::vector<Refused> RefusedLines() {
  const std::string job =
      "echo ran >> /var/lib/daytrigger-mail/job.log; echo side >> /var/lib/daytrigger-mail/side.out";
  // The suggestion quotes the value as it stands: "fetch --all" --quiet keeps its double quotes
  // inside the single ones, while in "echo $HOME" the double quotes enclose the whole value and
  // are replaced. The NUL row gives its length, 6, because a string built from the bare literal
  // would end at the NUL, after A=a.
  return {
      {"a command after the value, as the old form wrote a job", "MAIL_JOB=" + job + "\n", "sh would run \"ran >>",
       "MAIL_JOB='" + job + "'"},
      {"a blank in the old form, quotes around it", "MAIL_JOB=\"fetch --all\" --quiet\n", "sh would run \"--quiet\"",
       "MAIL_JOB='\"fetch --all\" --quiet'"},
      {"a quoted old-form value with a dollar", "MAIL_JOB=\"echo $HOME\"\n", "sh would expand the $",
       "MAIL_JOB='echo $HOME'"},
      {"a dollar", "A=$HOME\n", "sh would expand the $", "A='$HOME'"},
      {"a command substitution", "A=$(id)\n", "sh would expand the $", "A='$(id)'"},
      {"backquotes", "A=`id`\n", "sh would run the command between the backquotes", "A='`id`'"},
      {"a semicolon", "A=a;b\n", "sh would run or redirect something at the unquoted \";\"", "A='a;b'"},
      {"an ampersand", "A=a&\n", "sh would run or redirect something at the unquoted \"&\"", "A='a&'"},
      {"a pipe", "A=a|b\n", "sh would run or redirect something at the unquoted \"|\"", "A='a|b'"},
      {"a redirection", "A=a>b\n", "sh would run or redirect something at the unquoted \">\"", "A='a>b'"},
      {"an input redirection", "A=a<b\n", "sh would run or redirect something at the unquoted \"<\"", "A='a<b'"},
      {"parentheses", "A=(a)\n", "sh would run or redirect something at the unquoted \"(\"", "A='(a)'"},
      {"a tilde at the start", "A=~/mail\n", "sh would expand the unquoted ~", "A='~/mail'"},
      {"a tilde after a colon", "PATH=/bin:~/bin\n", "sh would expand the unquoted ~", "PATH='/bin:~/bin'"},
      {"a command", "echo hi\n", "\"echo hi\" is not NAME=VALUE", ""},
      {"export", "export A=1\n", "\"export A=1\" is not NAME=VALUE", ""},
      {"a name beginning with a digit", "1A=x\n", "\"1A=x\" is not NAME=VALUE", ""},
      {"a quoted name", "'A'=x\n", "\"'A'=x\" is not NAME=VALUE", ""},
      {"two assignments on a line", "A=1 B=2\n", "one NAME=VALUE a line", ""},
      {"a single quote never closed", "A='open\nB=2\n", "the ' opened on line 1 is never closed", ""},
      {"a double quote never closed", "A=\"open\n", "the \" opened on line 1 is never closed", ""},
      {"a NUL byte", std::string("A=a\0b\n", 6), "the line holds a NUL byte", ""},
  };
}

TEST(SettingsFile, RefusesWhatShWouldRunExpandOrRedirect) {
  for (const Refused& line : RefusedLines()) {
    SCOPED_TRACE(line.what);
    const ParsedSettings parsed = ParseSettings(line.text);
    // An assertion rather than an expectation, since front() below needs a refusal to be there.
    ASSERT_EQ(parsed.refusals.size(), 1U);
    const auto& refusal = parsed.refusals.front();
    EXPECT_EQ(refusal.line, 1);
    EXPECT_TRUE(refusal.reason.starts_with(line.reason)) << refusal.reason;
    EXPECT_EQ(refusal.suggestion, line.suggestion);
  }
}

// The suggested form is itself a line that is read, and gives the value
// that the line meant as it stands.
TEST(SettingsFile, TheSuggestedFormIsTakenWithTheLiteralValue) {
  // The value has single quotes of its own, the hard case for a form that is itself single-quoted:
  // they must come back unchanged after a second reading.
  const ParsedSettings old = ParseSettings("MAIL_JOB=printf '%s\\n' \"it's\" > log; echo done\n");
  ASSERT_EQ(old.refusals.size(), 1U);
  const ParsedSettings suggested = ParseSettings(old.refusals.front().suggestion + "\n");
  ASSERT_TRUE(suggested.refusals.empty());
  ASSERT_EQ(suggested.assignments.size(), 1U);
  EXPECT_EQ(suggested.assignments.front().value, "printf '%s\\n' \"it's\" > log; echo done");
}

// Every refused line is named with its own number, lines joined or held
// in quotes counted; nothing of a file with a refused line is taken for
// granted by the caller, but the sound lines are still read.
TEST(SettingsFile, NamesEveryRefusedLineByItsNumber) {
  const ParsedSettings parsed = ParseSettings(
      "# settings\n"
      "MAILDAY1=friday\n"
      "MAIL_JOB='one\n"
      "two'\n"
      "A=b\\\n"
      "c\n"
      "MAIL_DIR=$HOME\n"
      "\n"
      "run this\n"
      "MAILDAY2=monday\n");
  ASSERT_EQ(parsed.refusals.size(), 2U);
  EXPECT_EQ(parsed.refusals[0].line, 7);
  EXPECT_EQ(parsed.refusals[1].line, 9);
  ASSERT_EQ(parsed.assignments.size(), 4U);
  EXPECT_EQ(parsed.assignments[1].value, "one\ntwo");
  // An assignment over several lines carries the number of the line it begins on, 3 here, not 4
  // where its quote closes.
  EXPECT_EQ(parsed.assignments[1].line, 3);
  EXPECT_EQ(parsed.assignments[2].value, "bc");
  EXPECT_EQ(parsed.assignments[3].line, 10);
}

TEST(SettingsFile, SingleQuotedKeepsEveryByte) {
  // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one is written
  // and the quoting is opened again: it's becomes 'it'\''s'. The $ needs nothing.
  EXPECT_EQ(daytrigger::runner::SingleQuoted("it's $x"), "'it'\\''s $x'");
  EXPECT_EQ(daytrigger::runner::SingleQuoted(""), "''");
}

}  // namespace
