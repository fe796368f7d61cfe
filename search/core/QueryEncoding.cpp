#include "search/core/QueryEncoding.h"

#include "base/HexText.h"
#include "base/TextCodec.h"
#include "search/core/PageText.h"

namespace kalvora {

std::string EncodeQuery(std::string_view text, int digits, std::string_view separator) {
  if (text.empty()) return {};
  // The result is trimmed after every encoded byte. What is already there
  // never starts or ends with a blank, so only the piece just added can
  // lose any: all of its leading ones when the result was empty, and its
  // trailing ones. Trimming only that keeps the encoding one pass.
  std::string result;
  for (const char c : text) {
    if (c == '|') {
      result += c;
      continue;
    }
    std::string piece(separator);
    piece += HexNumber(static_cast<unsigned char>(c), digits);
    if (result.empty()) {
      result = TrimControl(piece);
    } else {
      result += piece;
      while (!result.empty() && IsSpaceOrControl(result.back())) result.pop_back();
    }
  }
  for (char& c : result) {
    if (c == ' ') c = '%';
  }
  return "%" + result;
}

std::string SearchQueryText(std::string_view utf8) {
  return EncodeQuery(Utf8ToAnsiForm(utf8), 1, " ");
}

}  // namespace kalvora
