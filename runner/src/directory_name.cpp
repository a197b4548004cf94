/*
 * Joins a name to a base directory and tidies the result as text alone: symbolic links are not
 * followed and nothing needs to exist.
 */
#include "directory_name.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace daytrigger::runner {

std::string DirectoryName(std::string_view base, std::string_view name) {
  // Without an absolute part there is no root to build on, so the name comes back untidied.
  if (!name.starts_with('/') && !base.starts_with('/')) {
    return std::string(name);
  }
  const std::string path = name.starts_with('/') ? std::string(name) : std::string(base) + "/" + std::string(name);
  std::vector<std::string_view> parts;
  std::string_view rest = path;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part == "..") {
      // At the root ".." is dropped: base /srv with ../../pack gives /pack.
      if (!parts.empty()) {
        parts.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  std::string normal;
  for (const std::string_view part : parts) {
    normal += "/" + std::string(part);
  }
  return normal.empty() ? "/" : normal;
}

}  // namespace daytrigger::runner
