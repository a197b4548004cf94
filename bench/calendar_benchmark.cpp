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
constexpr std::int32_t kEpochDayNumber = 2440588;  // 1970-01-01

// 4096 real dates spread over 1583-2400, as date texts and day numbers.
struct Dates {
  std::vector<std::string> texts;
  std::vector<std::int32_t> dayNumbers;
};

const Dates& SampleDates() {
  static const Dates dates = [] {
    Dates made;
    std::uint32_t seed = 12345;
    for (int k = 0; k < 4096; ++k) {
      seed = seed * 1103515245U + 12345U;
      const auto dayNumber = static_cast<std::int32_t>(2299239 + seed % 298000);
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
  unsigned month = 0;
  unsigned day = 0;
  int year = 0;
  std::from_chars(text.data(), text.data() + 2, month);
  std::from_chars(text.data() + 3, text.data() + 5, day);
  std::from_chars(text.data() + 6, text.data() + text.size(), year);
  return chr::year{year} / chr::month{month} / chr::day{day};
}

// Baseline formatting of the 10-character text.
std::string FormatText(const chr::year_month_day& date) {
  std::string text = "00-00-0000";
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

constexpr std::array<std::string_view, 7> kNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                    "Friday", "Saturday", "Sunday"};

void DayName(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calendar::DayName(texts[k++ & 4095]));
  }
}

void DayNameBaseline(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    const chr::weekday day{chr::sys_days{ParseWithFromChars(texts[k++ & 4095])}};
    benchmark::DoNotOptimize(std::string(kNames[day.iso_encoding() - 1]));
  }
}

void Julian2Date(benchmark::State& state) {
  const auto& numbers = SampleDates().dayNumbers;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calendar::Julian2Date(numbers[k++ & 4095]));
  }
}

void Julian2DateBaseline(benchmark::State& state) {
  const auto& numbers = SampleDates().dayNumbers;
  std::size_t k = 0;
  for (auto _ : state) {
    const chr::year_month_day date{chr::sys_days{chr::days{numbers[k++ & 4095] - kEpochDayNumber}}};
    benchmark::DoNotOptimize(FormatText(date));
  }
}

void Date2Julian(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calendar::Date2Julian(texts[k++ & 4095]));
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
    benchmark::DoNotOptimize(calendar::DateValid(texts[k++ & 4095]));
  }
}

// The same answer by other means: a real date, in exactly the written form.
void DateValidBaseline(benchmark::State& state) {
  const auto& texts = SampleDates().texts;
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string& text = texts[k++ & 4095];
    const auto date = ParseWithFromChars(text);
    benchmark::DoNotOptimize(date.ok() && FormatText(date) == text);
  }
}

BENCHMARK(DayName);
BENCHMARK(DayNameBaseline);
BENCHMARK(Julian2Date);
BENCHMARK(Julian2DateBaseline);
BENCHMARK(Date2Julian);
BENCHMARK(Date2JulianBaseline);
BENCHMARK(DateValid);
BENCHMARK(DateValidBaseline);

// Keeps each run's time per iteration as the console shows it.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      perCall_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nratio to the std::chrono baseline (time per call; target at most 1.50)\n");
    for (const char* name : {"DayName", "Julian2Date", "Date2Julian", "DateValid"}) {
      const double ours = perCall_.at(name);
      const double baseline = perCall_.at(std::string(name) + "Baseline");
      std::printf("  %-12s %6.2f ns  baseline %6.2f ns  ratio %.2f\n", name, ours, baseline, ours / baseline);
    }
  }

 private:
  std::map<std::string, double> perCall_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
