#pragma once
// The two errors a malformed result page raises; the error report shows
// their class names and messages.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kalvora {

// A text that should hold a whole number does not.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A line that the page layout promises is not there.
class EStringListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A 32-bit decimal integer with an optional sign and nothing else; anything
// else (the empty text included) raises "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view text);

// "List index out of bounds (<index>)".
EStringListError ListIndexError(int64_t index);

}  // namespace kalvora
