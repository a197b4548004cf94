// Any integers through the text writers give the fixed-length forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "daytrigger/calendar.hpp"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "NN?NN?NNNN" or "NN?NN?NN" with the separator at positions 2 and 5.
bool HasForm(const std::string& text, std::size_t length, char separator) {
  // Settling the length first keeps the indexing in the loop below within the text.
  if (text.size() != length) {
    return false;
  }
  for (std::size_t k = 0; k < length; ++k) {
    if ((k == 2 || k == 5) ? text[k] != separator : !IsDigit(text[k])) {
      return false;
    }
  }
  return true;
}

// Copies the next bytes into a zeroed value and moves data and size past them, so successive calls
// read on from each other. Short input is no error: with 5 bytes, number takes four, month takes
// one, and day and year are 0.
template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t count = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, count);
  data += count;
  size -= count;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto number = Take<std::int32_t>(data, size);
  const auto month = Take<std::int16_t>(data, size);
  const auto day = Take<std::int16_t>(data, size);
  const auto year = Take<std::int16_t>(data, size);
  const std::string secondTime = daytrigger::calendar::Second2Time(number);
  // For zero or less, Second2Time must return the letters HH:MM:SS, which HasForm would reject as
  // non-digits. HMS2Time gets the same three values again, as plain arbitrary integers.
  if (!HasForm(daytrigger::calendar::Julian2Date(number), 10, '-') ||
      !HasForm(daytrigger::calendar::Second2Date(number), 10, '-') ||
      !(number <= 0 ? secondTime == "HH:MM:SS" : HasForm(secondTime, 8, ':')) ||
      !HasForm(daytrigger::calendar::MDY2Date(month, day, year), 10, '-') ||
      !HasForm(daytrigger::calendar::HMS2Time(month, day, year), 8, ':')) {
    std::abort();
  }
  return 0;
}
