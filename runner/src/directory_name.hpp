// The name by which the runner speaks of the job's directory: absolute and
// as the caller's shell names it (a link in the path kept, as cd does),
// whatever way it was given.
#pragma once

#include <string>
#include <string_view>

namespace daytrigger::runner {

// `name` (absolute, or relative to `base`, the absolute name of the
// directory the runner started in), with empty, . and .. parts resolved
// in the text; `name` as given when it is relative and `base` is unknown.
[[nodiscard]] std::string DirectoryName(std::string_view base, std::string_view name);

}  // namespace daytrigger::runner
