/*
 * Does the arithmetic and URL text of paging: how many further pages to fetch, the percentage
 * shown before each and the address of each page.
 */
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
  // Doubling the remainder finds ties in integers: k = 3, n = 8 gives 37 rest 4, and the odd 37
  // goes to 38.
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

}  // namespace kalvora
