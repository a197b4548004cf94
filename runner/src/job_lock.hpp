// The lock that makes runs in one directory take turns: the file
// .daytrigger.lock in it, made without following a link, the running
// user's own and open to nobody else, checked on what was opened, and held
// with flock for the whole run. The run that holds it writes its process
// number into it, so that a run that waits can say for which.
#pragma once

#include <cstdint>
#include <string_view>

#include "run_context.hpp"
#include "runner/run_if_due.hpp"

namespace daytrigger::runner {

inline constexpr std::string_view kLockFileName = ".daytrigger.lock";

struct TakenLock {
  int fd = -1;  // held until it is closed; -1 when the run must end
  RunEnd end;   // how, when it must
};

// Takes the lock of the directory `directory` (a descriptor), waiting at
// most `waitSeconds` for an earlier run; says why when it cannot.
[[nodiscard]] TakenLock TakeLock(const RunContext& run, int directory, std::int32_t waitSeconds);

}  // namespace daytrigger::runner
