// Any bytes through the field readers give a value, a Refusal or a
// FieldError with 6 or 13, nothing else. The first byte picks the reader;
// for TimeDate2Second a NUL byte splits the time text from the date text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "daytrigger/calendar.hpp"
#include "field_conversion_general.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    switch (data[0] % 5) {
      case 0: {
        // The fast path and the general rule agree on every field.
        std::int16_t general = 0;
        bool generalFailed = false;
        try {
          general = daytrigger::calendar::detail::ConvertFieldGeneral(text);
        } catch (const daytrigger::calendar::FieldError&) {
          generalFailed = true;
        }
        bool fastFailed = false;
        std::int16_t fast = 0;
        try {
          fast = daytrigger::calendar::ConvertField(text);
        } catch (const daytrigger::calendar::FieldError&) {
          fastFailed = true;
        }
        if (generalFailed != fastFailed || general != fast) {
          std::abort();
        }
        break;
      }
      case 1:
        (void)daytrigger::calendar::DateYear(text);
        break;
      case 2:
        (void)daytrigger::calendar::TimeSecond(text);
        break;
      case 3:
        (void)daytrigger::calendar::Date2Julian(text);
        break;
      default: {
        const auto split = text.find('\0');
        const auto time = text.substr(0, split);
        const auto date = split == std::string_view::npos ? std::string_view{} : text.substr(split + 1);
        (void)daytrigger::calendar::TimeDate2Second(time, date);
        break;
      }
    }
  } catch (const daytrigger::calendar::Refusal&) {
  } catch (const daytrigger::calendar::FieldError& error) {
    if (error.errorNumber() != 6 && error.errorNumber() != 13) {
      std::abort();
    }
  }
  return 0;
}
