// Whole runs of the real programs, their bytes recorded on an 80x25
// pseudo-terminal and fed to a second, independent terminal emulator
// (pyte) after a screen of bold reverse text: what it shows after the first
// screen and at the end is the screen model of the same run made
// in-process, cell for cell, with the normal attribute and the cursor in
// its place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "console/terminal_renderer.hpp"
#include "program_runs.hpp"
#include "program_settings.hpp"
#include "support/fake_platform.hpp"
#include "support/pyte_screen.hpp"
#include "support/rows.hpp"
#include "support/string_sink.hpp"
#include "trigger/run_day_trigger.hpp"

namespace {

using daytrigger::console::ScreenModel;
using program_tests::ScratchDirectory;
using testing_support::EmulatedScreen;

struct EmulatedCase {
  const char* name;
  const program_tests::Program* program;
  const daytrigger::trigger::TriggerSettings* settings;
  std::vector<std::string> entries;
  bool directoryInTheWay;  // the trigger file's name taken by a directory
};

// The rows of a model as text, trailing blanks removed (every cell of these
// runs is known and printable).
std::vector<std::string> Rows(const ScreenModel& model) {
  std::vector<std::string> rows;
  for (std::int16_t row = 1; row <= ScreenModel::kRows; ++row) {
    rows.push_back(testing_support::ModelRow(model, row));
  }
  return rows;
}

// The same run in-process, on the fake console: the model at each screen.
std::vector<ScreenModel> ModelsOfTheRun(const EmulatedCase& c) {
  const testing_support::FakeEnvironment environment(c.entries);
  const testing_support::FakeLocalDate localDate("12-25-2026");
  testing_support::FakeTime time;
  testing_support::FakeTriggerFile file;
  testing_support::FakeConsole console;
  if (c.directoryInTheWay) {
    file.failWith = daytrigger::console::error::kPathFileAccessError;
  }
  try {
    daytrigger::trigger::RunDayTrigger(*c.settings, {environment, localDate, time, time, file}, console);
  } catch (const testing_support::FatalErrorCalled&) {
  }
  return console.shown;
}

// What the renderer sends for the screens of the same run, in the order
// the run shows them: each screen once, then the cursor shown at its end;
// for a failed run, the cursor placed for the report, whose line (written
// straight to the terminal) stands where `report` is, then the cursor shown
// below it. What the real run sends must be exactly this: nothing drawn
// twice, nothing drawn anew that nothing asked for.
std::string RendererBytesOfTheRun(std::vector<ScreenModel> models, bool failed, const std::string& report) {
  using Cursor = daytrigger::console::TerminalRenderer::Cursor;
  daytrigger::console::TerminalRenderer renderer(25, 80, false);
  testing_support::StringSink sink;
  for (ScreenModel& model : models) {
    renderer.Update(model, model.TakeEvents(), Cursor::kLeaveHidden, sink);
  }
  if (failed) {
    renderer.Update(models.back(), {}, Cursor::kPlaceHidden, sink);
    sink.bytes += report;
    renderer.LoseCursor();
    renderer.PlaceCursor({24, 1}, true, sink);
  } else {
    renderer.Update(models.back(), {}, Cursor::kPlaceAndShow, sink);
  }
  return sink.bytes;
}

void ExpectEveryCellNormal(const EmulatedScreen& screen) {
  for (const auto& row : screen.attributes) {
    EXPECT_EQ(row, std::string(80, '-'));
  }
}

class WholeRunInAnEmulator : public testing::TestWithParam<EmulatedCase> {};

TEST_P(WholeRunInAnEmulator, ShowsTheModelOfTheSameRun) {
  const auto& c = GetParam();
  ScratchDirectory directory;
  const std::string work = directory.File("work");
  std::filesystem::create_directory(work);
  if (c.directoryInTheWay) {
    std::filesystem::create_directory(work + "/" + c.program->triggerFileName);
  }
  // Standard input from /dev/null: a report has no key wait to hang on.
  std::string command = "cd " + testing_support::ShellQuote(work) + " && " + testing_support::ShellQuote(MEASURE_RUN) +
                        " --record " + testing_support::ShellQuote(directory.File("screen")) + " --input /dev/null " +
                        testing_support::ShellQuote(c.program->path) + " --";
  std::vector<std::string> entries = {std::string("LD_PRELOAD=") + FAKETIME_LIBRARY,
                                      testing_support::FaketimeSharedEntry(),
                                      "FAKETIME=@2026-12-25 10:00:00",
                                      "FAKETIME_DONT_FAKE_MONOTONIC=1",
                                      "ASAN_OPTIONS=verify_asan_link_order=0",
                                      "LANG=C",
                                      "TERM=xterm"};
  entries.insert(entries.end(), c.entries.begin(), c.entries.end());
  for (const auto& entry : entries) {
    command += " " + testing_support::ShellQuote(entry);
  }
  command += " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const auto models = ModelsOfTheRun(c);
  ASSERT_FALSE(models.empty());
  const auto first = testing_support::PyteScreen({directory.File("screen.1")}, true);
  EXPECT_EQ(first.rows, Rows(models.front()));
  ExpectEveryCellNormal(first);
  EXPECT_FALSE(first.cursor.visible);

  std::vector<std::string> screens;
  for (int k = 1; std::filesystem::exists(directory.File("screen." + std::to_string(k))); ++k) {
    screens.push_back(directory.File("screen." + std::to_string(k)));
  }
  const auto last = testing_support::PyteScreen(screens, true);
  if (c.directoryInTheWay) {
    // The report's line ends scrolled the whole screen once; the report
    // covers the first eight characters of the credit line.
    auto expected = Rows(models.front());
    const std::string credit = expected[24];
    expected.erase(expected.begin());
    expected.emplace_back();
    const std::string report =
        "Path/File access error in module " + std::string(c.program->moduleName) + " at address ";
    ASSERT_EQ(last.rows[23].substr(0, report.size()), report);
    EXPECT_EQ(last.rows[23].size(), 79U);
    EXPECT_EQ(last.rows[23].substr(62), credit.substr(62));
    expected[23] = last.rows[23];
    EXPECT_EQ(last.rows, expected);
  } else {
    ASSERT_EQ(models.size(), 2U);
    EXPECT_EQ(last.rows, Rows(models.back()));
  }
  ExpectEveryCellNormal(last);
  EXPECT_EQ(last.cursor.row, 24);
  EXPECT_EQ(last.cursor.column, 1);
  EXPECT_TRUE(last.cursor.visible);

  std::string whole;
  for (const auto& screen : screens) {
    whole += testing_support::ReadBytes(screen);
  }
  // The report's line as the terminal passed it on (its line feeds after a
  // carriage return of the terminal's own).
  std::string report;
  if (c.directoryInTheWay) {
    std::smatch found;
    ASSERT_TRUE(std::regex_search(whole, found,
                                  std::regex("\r+\nPath/File access error in module [A-Z]{8} at address "
                                             "[0-9A-F]{4}:[0-9A-F]{4}\r+\n")));
    report = found.str();
  }
  EXPECT_EQ(whole, RendererBytesOfTheRun(models, c.directoryInTheWay, report))
      << "the run sent " << whole.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Runs, WholeRunInAnEmulator,
                         testing::Values(EmulatedCase{"VorlidanTriggers",
                                                      &program_tests::kVorlidan,
                                                      &daytrigger::programs::kVorlidanSettings,
                                                      {"MAILDAY1=friday", "MAILDAY3=Monday"},
                                                      false},
                                         EmulatedCase{"BexmundoSkips",
                                                      &program_tests::kBexmundo,
                                                      &daytrigger::programs::kBexmundoSettings,
                                                      {"PACKDAY1=SUNDAY"},
                                                      false},
                                         EmulatedCase{"LongValueWrapsOverRows",
                                                      &program_tests::kVorlidan,
                                                      &daytrigger::programs::kVorlidanSettings,
                                                      {"MAILDAY2=" + std::string(130, 'w') + "end",
                                                       "MAILDAY4=" + std::string(60, 'v')},
                                                      false},
                                         EmulatedCase{"ReportWithItsScroll",
                                                      &program_tests::kVorlidan,
                                                      &daytrigger::programs::kVorlidanSettings,
                                                      {"MAILDAY1=FRIDAY"},
                                                      true}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
