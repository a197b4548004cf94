/*
 * Keeps an environment as a list of NAME=value strings, looked up from the front by the text
 * before the first '='. The constructor and Set both look a name up before they add it, so that it
 * stands in the list once.
 */
#include "runner/job_environment.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace daytrigger::runner {

namespace {

std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

JobEnvironment::JobEnvironment(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    // Of two entries for one name the first wins: A=1, A=2 keeps A=1. An entry without '=' is
    // dropped, since Get counts on one.
    if (entry.find('=') != std::string::npos && !Has(NameOf(entry))) {
      entries_.push_back(entry);
    }
  }
}

std::vector<std::string>::const_iterator JobEnvironment::Find(std::string_view name) const {
  return std::find_if(entries_.begin(), entries_.end(),
                      [name](const std::string& entry) { return NameOf(entry) == name; });
}

bool JobEnvironment::Has(std::string_view name) const { return Find(name) != entries_.end(); }

std::string JobEnvironment::Get(std::string_view name) const {
  const auto entry = Find(name);
  // Absent and empty variables both give an empty string; Has tells them apart.
  return entry == entries_.end() ? std::string() : entry->substr(name.size() + 1);
}

void JobEnvironment::Set(std::string_view name, std::string_view value) {
  std::string entry = std::string(name) + "=" + std::string(value);
  const auto found = Find(name);
  if (found == entries_.end()) {
    entries_.push_back(std::move(entry));
  } else {
    entries_[static_cast<std::size_t>(found - entries_.begin())] = std::move(entry);
  }
}

}  // namespace daytrigger::runner
