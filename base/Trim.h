#pragma once
// Cutting blanks (or any other kind of byte) from both ends of a text.
#include <string_view>

namespace kalvora {

// Space, tab, CR or LF: what people and line ends leave around values.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// `text` without the bytes `drop` accepts at either end; a view into `text`.
template <class Drop>
constexpr std::string_view Trim(std::string_view text, Drop drop) {
  while (!text.empty() && drop(text.front())) text.remove_prefix(1);
  while (!text.empty() && drop(text.back())) text.remove_suffix(1);
  return text;
}

// `text` without blanks at either end.
constexpr std::string_view TrimBlanks(std::string_view text) { return Trim(text, IsBlank); }

}  // namespace kalvora
