// The yardstick for what a run costs: a plain C++ program, linked with the
// same libraries, that writes the given files to standard output with one
// write call each and sleeps the given seconds between them, and does
// nothing else; with --copy, it also writes a copy of the file SOURCE as
// TARGET after the first sleep, as a run writes its trigger file.
//
//   plain_writer SECONDS [--copy SOURCE TARGET] FILE...
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Contents(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Sleep(double seconds) {
  const auto whole = static_cast<time_t>(seconds);
  timespec rest{whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
  while (::nanosleep(&rest, &rest) != 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    return 2;
  }
  const double seconds = std::strtod(argv[1], nullptr);
  int first = 2;
  std::string copy;
  const char* target = nullptr;
  if (argc > 4 && std::strcmp(argv[2], "--copy") == 0) {
    copy = Contents(argv[3]);
    target = argv[4];
    first = 5;
  }
  for (int k = first; k < argc; ++k) {
    if (k > first) {
      Sleep(seconds);
    }
    if (k == first + 1 && target != nullptr) {
      const int fd = ::open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0 || ::write(fd, copy.data(), copy.size()) < 0 || ::close(fd) != 0) {
        return 1;
      }
    }
    const std::string bytes = Contents(argv[k]);
    if (!bytes.empty() && ::write(1, bytes.data(), bytes.size()) < 0) {
      return 1;
    }
  }
  return 0;
}
