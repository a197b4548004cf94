// The files that the program has open, so that the fatal error report can
// close them as an ordinary close before the program ends.
#pragma once

namespace trigger::open_files {

void Register(int descriptor) noexcept;
void Forget(int descriptor) noexcept;
// Closes, and forgets, every registered file.
void CloseAll() noexcept;

}  // namespace trigger::open_files
