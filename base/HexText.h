#pragma once
// Upper-case hexadecimal digits: digests, escapes in URLs, forms and queries.
#include <cstdint>
#include <span>
#include <string>

namespace kalvora {

// The digit of the low four bits of `value`, "0".."9" or "A".."F".
constexpr char HexDigit(unsigned value) { return "0123456789ABCDEF"[value & 15]; }

// The byte's two digits, high half first.
void AppendHexByte(std::string& out, uint8_t byte);

// `value` in digits without leading zeros, padded with zeros on the left to
// at least `minDigits` digits ("0" for zero and a width below one).
std::string HexNumber(unsigned value, int minDigits);

// Every byte as two digits, in order.
std::string HexBytes(std::span<const uint8_t> bytes);

}  // namespace kalvora
