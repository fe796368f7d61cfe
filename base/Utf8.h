#pragma once
// The shape of UTF-8 sequences, for code that walks bytes character by
// character without decoding them.
#include <cstddef>
#include <string_view>

namespace kalvora {

// The sequence length a lead byte announces by its high bits: 1 for
// 0xxxxxxx, 2 for 110xxxxx, 3 for 1110xxxx, 4 for 11110xxx; 0 for a byte
// that starts nothing (a continuation byte 10xxxxxx, or 0xF8..0xFF).
constexpr size_t Utf8LeadLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

constexpr bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence at `text[at]` when its lead announces one and
// every continuation byte it needs follows within `text`; 0 otherwise.
// Overlong forms and surrogates are not told apart from other sequences.
constexpr size_t Utf8SequenceAt(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  const size_t length = Utf8LeadLength(static_cast<unsigned char>(text[at]));
  if (length == 0 || length > text.size() - at) return 0;
  for (size_t i = 1; i < length; ++i) {
    if (!IsUtf8Continuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  return length;
}

}  // namespace kalvora
