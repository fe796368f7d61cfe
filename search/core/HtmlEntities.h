#pragma once
// The named character references a page may carry ("amp", "ouml", "mdash").
#include <cstddef>
#include <optional>
#include <string_view>

namespace kalvora {

// The longest name of the table ("thetasym"): a longer run of letters after
// "&" is no known entity, so a reader need look no further.
inline constexpr std::size_t kLongestEntityName = 8;

// The character `name` (without "&" and ";") stands for, case-sensitive;
// nothing for a name the table lacks.
std::optional<char32_t> NamedEntityCodePoint(std::string_view name);

}  // namespace kalvora
