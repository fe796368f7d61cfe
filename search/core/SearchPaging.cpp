#include "search/core/SearchPaging.h"

#include <algorithm>

namespace kalvora {

int FurtherPageCount(int rangeIndex, int totalMusicCount) {
  return std::max(0, std::min(rangeIndex, totalMusicCount / kTracksPerPage));
}

int SearchPercent(int k, int n) {
  if (n <= 0) return 0;
  const long long scaled = 100LL * k;
  long long quotient = scaled / n;
  const long long twiceRest = 2 * (scaled % n);
  if (twiceRest > n || (twiceRest == n && quotient % 2 != 0)) ++quotient;
  return static_cast<int>(quotient);
}

std::string SearchPageUrl(std::string_view searchHost, std::string_view encodedQuery, int offset) {
  std::string url = "http://";
  url += searchHost;
  url += "/gsearch.php?section=audio&q=";
  url += encodedQuery;
  if (offset != 0) url += "&offset=" + std::to_string(offset);
  return url;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

}  // namespace kalvora
