// The environment that the program and the job are given: the caller's
// entries, each name once, with what the settings file and the runner set
// over them. A name given twice keeps its first value, the one that the
// programs and getenv read, so that the runner, the program and the job
// all see the same value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace daytrigger::runner {

class JobEnvironment {
 public:
  // From "name=value" entries; an entry without "=" is dropped.
  explicit JobEnvironment(const std::vector<std::string>& entries);

  // The value, empty when the name is not set.
  [[nodiscard]] std::string Get(std::string_view name) const;
  [[nodiscard]] bool Has(std::string_view name) const;
  // Sets the name in place of its entry, or as a new one at the end.
  void Set(std::string_view name, std::string_view value);
  [[nodiscard]] const std::vector<std::string>& Entries() const { return entries_; }

 private:
  [[nodiscard]] std::vector<std::string>::const_iterator Find(std::string_view name) const;

  std::vector<std::string> entries_;
};

}  // namespace daytrigger::runner
