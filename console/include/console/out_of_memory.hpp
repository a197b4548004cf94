// Running out of memory anywhere in a run ends it through FatalError: with
// 14 "Out of string space" for the run's texts, or 7 "Out of memory" while
// the trigger file's line and buffer are obtained. It never ends by an
// exception, which might itself find no memory left to be thrown with.
#pragma once

#include "console/console.hpp"
#include "console/fatal_report.hpp"

namespace trigger {

// The error number that a failure to obtain memory reports now.
[[nodiscard]] ErrorNumber OutOfMemoryNumber() noexcept;

// For its lifetime, memory that cannot be obtained is the trigger file's.
class ObtainingFileMemory {
 public:
  ObtainingFileMemory() noexcept;
  ~ObtainingFileMemory();
  ObtainingFileMemory(const ObtainingFileMemory&) = delete;
  ObtainingFileMemory& operator=(const ObtainingFileMemory&) = delete;

 private:
  ErrorNumber previous_;
};

// For its lifetime, every allocation that fails calls
// console.FatalError(OutOfMemoryNumber()) instead of throwing.
class OutOfMemoryEndsThrough {
 public:
  explicit OutOfMemoryEndsThrough(Console& console) noexcept;
  ~OutOfMemoryEndsThrough();
  OutOfMemoryEndsThrough(const OutOfMemoryEndsThrough&) = delete;
  OutOfMemoryEndsThrough& operator=(const OutOfMemoryEndsThrough&) = delete;
};

}  // namespace trigger
