/*
 * Escapes text byte by byte, so a multi-byte UTF-8 character that is not kept becomes several
 * escapes.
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
  // Three characters is the most one byte can become, so the text never outgrows this.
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

}  // namespace kalvora
