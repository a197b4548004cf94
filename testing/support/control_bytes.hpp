// What may reach a terminal from the renderer.
#pragma once

#include <string>

namespace testing_support {

// True when every byte below 32 (and 127) is one the renderer itself sends:
// ESC to begin its sequences, BEL for the bell, and SI only right after the
// sequence that puts ASCII into G0 (the two together select ASCII).
inline bool OnlyOwnControlBytes(const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    const bool shiftIn = byte == 0x0f && at >= 3 && bytes.compare(at - 3, 3, "\x1b(B") == 0;
    if ((byte < 32 && byte != 0x1b && byte != 0x07 && !shiftIn) || byte == 0x7f) {
      return false;
    }
  }
  return true;
}

}  // namespace testing_support
