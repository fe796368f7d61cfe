/*
 * Escapes bytes and reads them back, with one `keep` predicate deciding in both directions which
 * bytes stand as themselves. Decoding needs the predicate the text was encoded with; under another
 * one it may return nothing.
 */
#include "base/PercentEncoding.h"

#include "base/HexText.h"

namespace kalvora {

void AppendPercentEscape(std::string& out, unsigned char byte) {
  out += '%';
  AppendHexByte(out, byte);
}

std::string PercentEncode(std::string_view text, bool (*keep)(unsigned char), SpaceAs space) {
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (keep(c)) {
      out += ch;
    } else if (c == ' ' && space == SpaceAs::Plus) {
      out += '+';
    } else {
      AppendPercentEscape(out, c);
    }
  }
  return out;
}

namespace {

// Lower-case digits give -1, so "%c3" is refused where "%C3" gives 12 * 16 + 3 = 195.
int UpperHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> PercentDecodeExact(std::string_view text, bool (*keep)(unsigned char)) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Where `keep` takes "%", the encoder left it bare, so here it is plain text and starts no
    // escape.
    if (byte == '%' && !keep(byte)) {
      // Both digits must be there: "%4" ends too early.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = UpperHexValue(text[i + 1]);
      const int low = UpperHexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      const auto decoded = static_cast<unsigned char>(high * 16 + low);
      // Only what the encoder escapes may come escaped.
      if (keep(decoded)) return std::nullopt;
      out += static_cast<char>(decoded);
      i += 2;
    } else if (keep(byte)) {
      out += static_cast<char>(byte);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Bytes from 0x7F up are refused, so "ö" in UTF-8 is written "%C3%B6".
bool KeptInOwnFile(unsigned char byte) { return byte > 0x20 && byte < 0x7F && byte != '%'; }

}  // namespace kalvora
