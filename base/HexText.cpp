/*
 * Turns numbers and bytes into hexadecimal text, relying on HexDigit to look at the low four bits
 * alone.
 */
#include "base/HexText.h"

namespace kalvora {

void AppendHexByte(std::string& out, uint8_t byte) {
  out += HexDigit(byte >> 4u);
  out += HexDigit(byte);
}

std::string HexNumber(unsigned value, int minDigits) {
  std::string digits;
  // The test comes last so that zero still gives one digit; 0x1A gives "A", then "1" in front of
  // it.
  do {
    digits.insert(digits.begin(), HexDigit(value));
    value >>= 4u;
  } while (value != 0);
  if (static_cast<int>(digits.size()) < minDigits) {
    digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  }
  return digits;
}

std::string HexBytes(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const uint8_t byte : bytes) AppendHexByte(text, byte);
  return text;
}

}  // namespace kalvora
