#include "search/core/QueryEncoding.h"

#include "search/core/PageText.h"

namespace kalvora {
namespace {

std::string UpperHex(unsigned value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), kHex[value & 15]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<size_t>(digits) - out.size(), '0');
  return out;
}

}  // namespace

std::string EncodeQuery(std::string_view text, int digits, std::string_view separator) {
  if (text.empty()) return {};
  std::string result;
  for (const char c : text) {
    if (c == '|') {
      result += c;
      continue;
    }
    result += separator;
    result += UpperHex(static_cast<unsigned char>(c), digits);
    result = TrimControl(result);

    
  }
  for (char& c : result) {
    if (c == ' ') c = '%';
  }
  return "%" + result;
}

}  // namespace kalvora
