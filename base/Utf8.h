#pragma once
// The shape of UTF-8 sequences, for code that walks bytes character by
// character without decoding them.
#include <cstddef>
#include <string>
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

// Appends code point `c` in UTF-8. A surrogate or a value past U+10FFFF,
// which UTF-8 cannot hold, becomes U+FFFD.
inline void AppendUtf8(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The code point of the sequence of `length` bytes (as Utf8SequenceAt
// found it) at `text[at]`.
constexpr char32_t Utf8CodePointAt(std::string_view text, size_t at, size_t length) {
  constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(text[at]) & kLeadBits[length];
  for (size_t i = 1; i < length; ++i)
    c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return c;
}

}  // namespace kalvora
