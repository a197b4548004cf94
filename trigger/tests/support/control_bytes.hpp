// What may reach a terminal from the renderer.
#pragma once

#include <string>

namespace testing_support {

// True when every byte below 32 (and 127) is one the renderer itself sends:
// ESC to begin its sequences, BEL for the bell.
inline bool OnlyOwnControlBytes(const std::string& bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && byte != 0x1b && byte != 0x07) || byte == 0x7f) {
      return false;
    }
  }
  return true;
}

}  // namespace testing_support
