#include "base/Decimal.h"

#include <charconv>

namespace kalvora {

std::optional<int64_t> ParseDecimal(std::string_view text) {
  // from_chars takes a "-" itself but no "+"; after a "+" it must not meet
  // a second sign either.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

}  // namespace kalvora
