#pragma once
// How one search walks the service's result pages.
#include <string>
#include <string_view>

namespace kalvora {

inline constexpr int kTracksPerPage = 100;

// Further pages after the first: the `range` index (0..9, -1 when nothing is
// chosen) capped by the announced total's whole hundreds; never negative.
int FurtherPageCount(int rangeIndex, int totalMusicCount);

// The status percentage before further page k of n: 100 * k / n rounded to
// the nearest whole number, halves to the even one (n = 8: 12, 25, 38 ...).
int SearchPercent(int k, int n);

// URL of a result page; offset 0 is the first page, which names no offset.
std::string SearchPageUrl(std::string_view searchHost, std::string_view encodedQuery, int offset);

}  // namespace kalvora
