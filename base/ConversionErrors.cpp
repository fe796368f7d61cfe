#include "base/ConversionErrors.h"

#include <charconv>

namespace kalvora {

int32_t StrToInt(std::string_view text) {
  // from_chars takes a "-" itself but no "+"; a "+" is allowed only alone.
  std::string_view digits = text;
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  const bool twoSigns = plus && !digits.empty() && digits.front() == '-';
  if (digits.empty() || twoSigns || error != std::errc() || end != digits.data() + digits.size()) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  }
  return value;
}

EStringListError ListIndexError(int64_t index) {
  return EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace kalvora
