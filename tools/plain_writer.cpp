// The yardstick for what a run costs: a plain C++ program, linked with the
// same libraries, that writes the given files to standard output with one
// write call each and sleeps the given seconds between them, and does
// nothing else.
//
//   plain_writer SECONDS FILE...
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    return 2;
  }
  const double seconds = std::strtod(argv[1], nullptr);
  for (int k = 2; k < argc; ++k) {
    if (k > 2) {
      timespec rest{static_cast<time_t>(seconds),
                    static_cast<long>((seconds - static_cast<double>(static_cast<time_t>(seconds))) * 1e9)};
      while (::nanosleep(&rest, &rest) != 0) {
      }
    }
    std::ifstream file(argv[k], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!bytes.empty() && ::write(1, bytes.data(), bytes.size()) < 0) {
      return 1;
    }
  }
  return 0;
}
