#pragma once
// Whole decimal numbers in text, the one parser under every number the
// program reads: result pages, announced sizes and INI values.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kalvora {

// The value of an optional "+" or "-" followed by one or more ASCII digits
// and nothing else (no blanks, no second sign); nothing for any other text
// or for a value outside 64 bits. Leading zeros are allowed.
std::optional<int64_t> ParseDecimal(std::string_view text);

}  // namespace kalvora
