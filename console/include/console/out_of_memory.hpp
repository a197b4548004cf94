// Running out of memory anywhere in a run ends it through FatalError: with
// 14 "Out of string space" for the run's texts, or 7 "Out of memory" while
// the trigger file's record and buffer are obtained. It never ends by an
// exception, which might itself find no memory left to be thrown with: the
// console ends the program from the allocation that failed.
#pragma once

#include "console/console.hpp"
#include "console/fatal_report.hpp"

namespace daytrigger::console {

// For its lifetime, running out of memory reports `number`; the number
// before comes back at its end.
class MemoryFailureReportedAs {
 public:
  MemoryFailureReportedAs(Console& console, ErrorNumber number) noexcept
      : console_(console), previous_(console.ReportMemoryFailureAs(number)) {}
  ~MemoryFailureReportedAs() { (void)console_.ReportMemoryFailureAs(previous_); }
  MemoryFailureReportedAs(const MemoryFailureReportedAs&) = delete;
  MemoryFailureReportedAs& operator=(const MemoryFailureReportedAs&) = delete;

 private:
  Console& console_;
  ErrorNumber previous_;
};

}  // namespace daytrigger::console
