#pragma once
// A search query as the demo understands it: plain text matched against the
// catalogue, plus "/"-separated terms that build exact result lists for
// tests (see demo/README.md for the forms).
#include <string>
#include <string_view>
#include <vector>

#include "demo/Catalogue.h"

namespace kalvora::demo {

inline constexpr size_t kMaxListed = 10000;

enum class TotalPlacement { OwnLine, OnMarkerLine, None };

struct SearchResult {
  std::string query;  // as decoded, Windows-1251; the page echoes it
  std::vector<Track> tracks;
  std::string total;  // the announced total, decimal
  TotalPlacement placement = TotalPlacement::OwnLine;
};

// `query` is the decoded query in Windows-1251.
SearchResult runSearch(const Catalogue& catalogue, std::string_view query);

}  // namespace kalvora::demo
