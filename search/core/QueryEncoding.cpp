#include "search/core/QueryEncoding.h"

#include "base/HexText.h"
#include "search/core/PageText.h"

namespace kalvora {

std::string EncodeQuery(std::string_view text, int digits, std::string_view separator) {
  if (text.empty()) return {};
  std::string result;
  for (const char c : text) {
    if (c == '|') {
      result += c;
      continue;
    }
    result += separator;
    result += HexNumber(static_cast<unsigned char>(c), digits);
    result = TrimControl(result);
  }
  for (char& c : result) {
    if (c == ' ') c = '%';
  }
  return "%" + result;
}

}  // namespace kalvora
