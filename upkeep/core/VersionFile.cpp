/*
 * Splits text into lines at CR LF, a lone CR or a lone LF, keeping empty lines.
 */
#include "upkeep/core/VersionFile.h"

namespace kalvora {

std::vector<std::string> VersionFileLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  // A break at the very end adds no empty last line: "a\r\n" gives one line.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace kalvora
