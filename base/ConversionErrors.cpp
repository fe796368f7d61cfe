/*
 * Builds the two errors of a malformed result page: one is thrown here, the other returned to the
 * caller.
 */
#include "base/ConversionErrors.h"

#include <limits>

#include "base/Decimal.h"

namespace kalvora {

int32_t StrToInt(std::string_view text) {
  const std::optional<int64_t> value = ParseDecimal(text);
  // 2147483648 fits the 64-bit parse but not the result, so it raises instead of wrapping.
  if (!value || *value < std::numeric_limits<int32_t>::min() ||
      *value > std::numeric_limits<int32_t>::max()) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  }
  return static_cast<int32_t>(*value);
}

EStringListError ListIndexError(int64_t index) {
  return EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace kalvora
