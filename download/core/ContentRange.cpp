/*
 * Reads Content-Range values from the left: each helper drops what it matched from the front of
 * the view, so the checks must follow the order of the text, and anything left over refuses the
 * value.
 */
#include "download/core/ContentRange.h"

#include <charconv>

namespace kalvora {
namespace {

// The decimal number at the start of `text`, which moves past it.
std::optional<int64_t> TakeNumber(std::string_view& text) {
  // from_chars takes a leading minus for a signed type, so the first character must be a digit.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

bool Take(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

}  // namespace

std::optional<ContentRange> ParseContentRange(std::string_view value) {
  if (!Take(value, "bytes ")) return std::nullopt;
  const auto first = TakeNumber(value);
  if (!first || !Take(value, "-")) return std::nullopt;
  const auto last = TakeNumber(value);
  if (!last || !Take(value, "/")) return std::nullopt;
  const auto total = TakeNumber(value);
  if (!total || !value.empty()) return std::nullopt;
  // "bytes 0-99/100" passes; a last byte of 100 with the same total does not, and a total of 0
  // never can.
  if (*first > *last || *last >= *total) return std::nullopt;
  return ContentRange{*first, *last, *total};
}

std::optional<int64_t> ParseUnsatisfiedRange(std::string_view value) {
  if (!Take(value, "bytes */")) return std::nullopt;
  const auto total = TakeNumber(value);
  if (!total || !value.empty()) return std::nullopt;
  return total;
}

}  // namespace kalvora
