// The calendar library against std::chrono baselines that do the same job,
// in the same binary. After the usual table, each routine's time per call is
// printed as a ratio to its baseline's.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "daytrigger/calendar.hpp"

namespace {

namespace chr = std::chrono;
// The Julian day number of the day from which chr::sys_days counts. Subtracting it turns a library
// day number into a sys_days offset, and adding it turns one back: 2444240 - 2440588 = 3652 days,
// which is 01-01-1980.
constexpr std::int32_t kEpochDayNumber = 2440588;  // 1970-01-01

// 4096 real dates spread over 1584-2400 (a date in 1583 has no year before
// it for DayOfYear), as date texts and day numbers.
struct Dates {
  // The two vectors run in parallel: the same index gives the same date in both forms.
  std::vector<std::string> texts;
  std::vector<std::int32_t> dayNumbers;
};

// The table is built on the first call and then shared. The benchmarks fetch it before their timed
// loops, so building it is not measured.
const Dates& SampleDates() {
  static const Dates dates = [] {
    Dates made;
    std::uint32_t seed = 12345;
    for (int k = 0; k < 4096; ++k) {
      // A linear congruential step that relies on unsigned wraparound at 32 bits. With the fixed
      // seed, each run of the program measures the same dates.
      seed = seed * 1103515245U + 12345U;
      // 2299604 is 01-01-1584, and the remainder adds 0 to 297999 days, so the day before the
      // year's start still lies in 1583 or later, which the library accepts.
      const auto dayNumber = static_cast<std::int32_t>(2299604 + seed % 298000);
      const chr::year_month_day date{chr::sys_days{chr::days{dayNumber - kEpochDayNumber}}};
      char text[16];
      std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                    static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
      made.texts.emplace_back(text);
      made.dayNumbers.push_back(dayNumber);
    }
    return made;
  }();
  return dates;
}

// Baseline parsing: the three fields with std::from_chars.
chr::year_month_day ParseWithFromChars(std::string_view text) {
  // The fields are cut at fixed positions and the results of from_chars are not looked at, so the
  // caller must pass a text of the full "MM-DD-YYYY" form. For "07-04-1980" the ranges are "07",
  // "04" and "1980".
  unsigned month = 0;
  unsigned day = 0;
  int year = 0;
  std::from_chars(text.data(), text.data() + 2, month);
  std::from_chars(text.data() + 3, text.data() + 5, day);
  std::from_chars(text.data() + 6, text.data() + text.size(), year);
  // Putting the fields together does not check them: 02-30 would be kept as it stands, which is
  // why DateValidBaseline has to ask ok().
  return chr::year{year} / chr::month{month} / chr::day{day};
}

// Baseline formatting of the 10-character text.
std::string FormatText(const chr::year_month_day& date) {
  // The dashes are already in place, so only digit positions are overwritten.
  std::string text = "00-00-0000";
  // Writes digits from right to left, with `end` the index of the last one. For 1980 with end 9
  // and width 4, '0' goes to index 9, '8' to 8, '9' to 7 and '1' to 6. Digits beyond the width are
  // dropped, and missing ones become zeros.
  const auto put = [&text](std::size_t end, unsigned value, std::size_t width) {
    for (std::size_t k = 0; k < width; ++k) {
      text[end - k] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
  };
  put(1, static_cast<unsigned>(date.month()), 2);
  put(4, static_cast<unsigned>(date.day()), 2);
  put(9, static_cast<unsigned>(static_cast<int>(date.year())), 4);
  return text;
}

// Monday comes first so that iso_encoding() - 1 is the index.
constexpr std::array<std::string_view, 7> kNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                    "Friday", "Saturday", "Sunday"};

void DayName(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    // The table has 4096 entries, a power of two, so the mask wraps the index without a division.
    // DoNotOptimize keeps the compiler from dropping a call whose result is otherwise unused.
    benchmark::DoNotOptimize(daytrigger::calendar::DayName(texts[k++ & 4095]));
  }
}

void DayNameBaseline(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    const chr::weekday day{chr::sys_days{ParseWithFromChars(texts[k++ & 4095])}};
    // iso_encoding() runs from 1 for Monday to 7 for Sunday. The name is copied into a std::string
    // because the library routine also returns one, so both sides pay for it.
    benchmark::DoNotOptimize(std::string(kNames[day.iso_encoding() - 1]));
  }
}

void Julian2Date(benchmark::State& state) {
  const auto& numbers = SampleDates().dayNumbers;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(daytrigger::calendar::Julian2Date(numbers[k++ & 4095]));
  }
}

void Julian2DateBaseline(benchmark::State& state) {
  const auto& numbers = SampleDates().dayNumbers;
  std::size_t k = 0;
  for (auto _ : state) {
    // No text is parsed here: the input is a number, as it is for Julian2Date.
    const chr::year_month_day date{chr::sys_days{chr::days{numbers[k++ & 4095] - kEpochDayNumber}}};
    benchmark::DoNotOptimize(FormatText(date));
  }
}

void Date2Julian(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(daytrigger::calendar::Date2Julian(texts[k++ & 4095]));
  }
}

void Date2JulianBaseline(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    const chr::sys_days day{ParseWithFromChars(texts[k++ & 4095])};
    benchmark::DoNotOptimize(static_cast<std::int32_t>(day.time_since_epoch().count()) + kEpochDayNumber);
  }
}

void DateValid(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(daytrigger::calendar::DateValid(texts[k++ & 4095]));
  }
}

// The same answer by other means: a real date, in exactly the written form.
void DateValidBaseline(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string& text = texts[k++ & 4095];
    const auto date = ParseWithFromChars(text);
    // ok() rejects dates that do not exist, and writing the date again and comparing rejects other
    // spellings, such as a missing leading zero. The samples are real dates in the written form,
    // so both steps run in each iteration.
    benchmark::DoNotOptimize(date.ok() && FormatText(date) == text);
  }
}

// Pairs of sample dates, for the day counts.
void DaysBetween(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    // The index is used twice, so it is advanced in a statement of its own. Masking k + 1
    // separately pairs the last entry, 4095, with entry 0.
    benchmark::DoNotOptimize(daytrigger::calendar::DaysBetween(texts[k & 4095], texts[(k + 1) & 4095]));
    ++k;
  }
}

void DaysBetweenBaseline(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    const auto days =
        chr::sys_days{ParseWithFromChars(texts[k & 4095])} - chr::sys_days{ParseWithFromChars(texts[(k + 1) & 4095])};
    // The samples are in no order, so the difference may be negative. The sign is removed because
    // DaysBetween returns a count that is never negative.
    benchmark::DoNotOptimize(static_cast<std::int32_t>(days.count() < 0 ? -days.count() : days.count()));
    ++k;
  }
}

void DayOfYear(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(daytrigger::calendar::DayOfYear(texts[k++ & 4095]));
  }
}

void DayOfYearBaseline(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    const auto date = ParseWithFromChars(texts[k++ & 4095]);
    // Day 0 of January converts to the last day of the year before, since sys_days counts on from
    // the first of the month when only the day is out of range. January 1 therefore gives 1 and
    // February 1 gives 32.
    const auto ordinal = chr::sys_days{date} - chr::sys_days{date.year() / chr::January / 0};
    benchmark::DoNotOptimize(static_cast<std::int16_t>(ordinal.count()));
  }
}

// Sample moments within 1980-2047: time texts, date texts and second counts.
struct Moments {
  // The three vectors run in parallel: one index gives the time, the date and the second count of
  // the same moment.
  std::vector<std::string> times;
  std::vector<std::string> dates;
  std::vector<std::int32_t> seconds;
};

const Moments& SampleMoments() {
  static const Moments moments = [] {
    Moments made;
    std::uint32_t seed = 777;
    const chr::sys_seconds epoch{chr::sys_days{chr::year{1980} / 1 / 1}};
    for (int k = 0; k < 4096; ++k) {
      seed = seed * 1103515245U + 12345U;
      // The count runs from 1 to 2145916799, the last second of 12-31-2047 (24837 days of 86400
      // seconds, less one), and so fits 32 signed bits. Starting at 1 keeps out 0, for which
      // Second2Time returns a fixed text instead of a time.
      const auto count = static_cast<std::int32_t>(1 + seed % 2145916799U);
      const chr::sys_seconds moment = epoch + chr::seconds{count};
      // Rounding down to the day splits the moment into a date and a remainder of 0 to 86399
      // seconds, which hh_mm_ss then breaks up.
      const auto day = chr::floor<chr::days>(moment);
      const chr::year_month_day date{day};
      const chr::hh_mm_ss time{moment - day};
      char text[16];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(time.hours().count()),
                    static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
      made.times.emplace_back(text);
      made.dates.push_back(FormatText(date));
      made.seconds.push_back(count);
    }
    return made;
  }();
  return moments;
}

// Baseline parsing of "HH:MM:SS".
chr::seconds ParseTimeWithFromChars(std::string_view text) {
  int hour = 0;
  int minute = 0;
  int second = 0;
  // Fixed positions again, so the text must have at least eight characters. "01:02:03" gives 3600
  // + 120 + 3 = 3723 seconds.
  std::from_chars(text.data(), text.data() + 2, hour);
  std::from_chars(text.data() + 3, text.data() + 5, minute);
  std::from_chars(text.data() + 6, text.data() + 8, second);
  return chr::hours{hour} + chr::minutes{minute} + chr::seconds{second};
}

void TimeDate2Second(benchmark::State& state) {
  const auto& moments = SampleMoments();
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(daytrigger::calendar::TimeDate2Second(moments.times[k & 4095], moments.dates[k & 4095]));
    ++k;
  }
}

void TimeDate2SecondBaseline(benchmark::State& state) {
  const auto& moments = SampleMoments();
  // Set up outside the loop, so that it is not part of the measured time.
  const chr::sys_days epoch{chr::year{1980} / 1 / 1};
  std::size_t k = 0;
  for (auto _ : state) {
    // Days plus seconds has seconds as its common unit, so the sum is exact and the cast below
    // loses nothing.
    const auto since = chr::sys_days{ParseWithFromChars(moments.dates[k & 4095])} - epoch +
                       ParseTimeWithFromChars(moments.times[k & 4095]);
    benchmark::DoNotOptimize(static_cast<std::int32_t>(chr::duration_cast<chr::seconds>(since).count()));
    ++k;
  }
}

void Second2Date(benchmark::State& state) {
  const auto& seconds = SampleMoments().seconds;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(daytrigger::calendar::Second2Date(seconds[k++ & 4095]));
  }
}

void Second2DateBaseline(benchmark::State& state) {
  const auto& seconds = SampleMoments().seconds;
  const chr::sys_days epoch{chr::year{1980} / 1 / 1};
  std::size_t k = 0;
  for (auto _ : state) {
    // The integer division drops the time of day: 90000 / 86400 is 1, which gives 01-02-1980.
    const chr::year_month_day date{epoch + chr::days{seconds[k++ & 4095] / 86400}};
    benchmark::DoNotOptimize(FormatText(date));
  }
}

void Second2Time(benchmark::State& state) {
  const auto& seconds = SampleMoments().seconds;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(daytrigger::calendar::Second2Time(seconds[k++ & 4095]));
  }
}

void Second2TimeBaseline(benchmark::State& state) {
  const auto& seconds = SampleMoments().seconds;
  std::size_t k = 0;
  for (auto _ : state) {
    // The remainder is the time within the day: 90000 % 86400 is 3600, or "01:00:00".
    const chr::hh_mm_ss time{chr::seconds{seconds[k++ & 4095] % 86400}};
    std::string text = "00:00:00";
    // Writes two digits starting at `at`. Hours, minutes and seconds stay below 100, so value / 10
    // is a single digit.
    const auto put = [&text](std::size_t at, long value) {
      text[at] = static_cast<char>('0' + value / 10);
      text[at + 1] = static_cast<char>('0' + value % 10);
    };
    put(0, time.hours().count());
    put(3, time.minutes().count());
    put(6, time.seconds().count());
    benchmark::DoNotOptimize(text);
  }
}

// The function's name becomes the benchmark's name, and PrintRatios finds a pair by it. A baseline
// must be called like its routine with "Baseline" added, and a new pair must also be entered in
// the list there.
BENCHMARK(DayName);
BENCHMARK(DayNameBaseline);
BENCHMARK(Julian2Date);
BENCHMARK(Julian2DateBaseline);
BENCHMARK(Date2Julian);
BENCHMARK(Date2JulianBaseline);
BENCHMARK(DateValid);
BENCHMARK(DateValidBaseline);
BENCHMARK(DaysBetween);
BENCHMARK(DaysBetweenBaseline);
BENCHMARK(DayOfYear);
BENCHMARK(DayOfYearBaseline);
BENCHMARK(TimeDate2Second);
BENCHMARK(TimeDate2SecondBaseline);
BENCHMARK(Second2Date);
BENCHMARK(Second2DateBaseline);
BENCHMARK(Second2Time);
BENCHMARK(Second2TimeBaseline);

// Keeps the median over the repetitions of each benchmark's time per
// iteration, as the console shows it.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      // Medians are reported only when a benchmark is repeated, for example with
      // --benchmark_repetitions=5. Without repetitions nothing is stored and PrintRatios prints
      // its heading alone.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        // function_name is the bare name without suffixes for repetitions or aggregates, so it
        // serves as the key for the later lookup. The time is in the benchmark's own unit,
        // nanoseconds by default, as PrintRatios labels it.
        perCall_[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    // Passing the runs on keeps the usual console table.
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nmedian time per call, and its ratio to the std::chrono baseline (goal: at most 0.80)\n");
    for (const char* name : {"DayName", "Julian2Date", "Date2Julian", "DateValid", "DaysBetween", "DayOfYear",
                             "TimeDate2Second", "Second2Date", "Second2Time"}) {
      const auto ours = perCall_.find(name);
      const auto baseline = perCall_.find(std::string(name) + "Baseline");
      // A pair is skipped when either half has no median, as happens when a filter selects only
      // some of the benchmarks.
      if (ours == perCall_.end() || baseline == perCall_.end()) {
        continue;
      }
      // Below 1 the library is faster: 8 ns against 10 ns prints 0.80.
      std::printf("  %-16s %6.2f ns  baseline %6.2f ns  ratio %.2f\n", name, ours->second, baseline->second,
                  ours->second / baseline->second);
    }
  }

 private:
  std::map<std::string, double> perCall_;
};

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv, so it must come before the run that they control.
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Must follow the run, which fills the reporter's map through ReportRuns.
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
