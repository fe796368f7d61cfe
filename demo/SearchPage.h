#pragma once
// The HTML of the service's pages, laid out line by line the way the
// program's page reader expects them. All pages come out in Windows-1251.
#include <cstddef>
#include <string>

#include "demo/FaultSet.h"
#include "demo/SearchQuery.h"

namespace kalvora::demo {

inline constexpr size_t kPageSize = 100;
inline constexpr size_t kOversizedPageSize = 150;

// One result page: the tracks from `offset` on, and the total on the first
// page. The page faults of `faults` apply.
std::string renderSearchPage(const SearchResult& result, size_t offset, const Faults& faults);

// What a visitor without the log-in cookie gets: no tracks, no total.
std::string renderSignInNotice();

// The log-in form that a refused log-in shows.
std::string renderLoginPage();

// A small error page in Windows-1251.
std::string renderErrorPage(int status, const std::string& utf8Message);

}  // namespace kalvora::demo
