/*
 * Checks the arithmetic that turns an announced total into further page requests and a progress
 * percentage, and the address built for each page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/core/SearchPaging.h"

namespace kalvora {
namespace {

// A page holds 100 tracks: 250 gives 250 / 100 = 2 further pages, and 1000 gives 10, cut to the
// range of 9. Negative input gives 0.
TEST(SearchPaging, FurtherPagesFollowRangeAndTotal) {
  struct Case {
    int range, total, pages;
  };
  // The largest total a page can announce is bounded by the range like any other.
  const Case cases[] = {{0, 5000, 0},       {-1, 5000, 0},     {9, 250, 2},  {3, 5000, 3},
                        {9, 99, 0},         {9, 100, 1},       {9, 1000, 9}, {9, -300, 0},
                        {9, 2147483647, 9}, {0, 2147483647, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(FurtherPageCount(c.range, c.total), c.pages) << c.range << "/" << c.total;
}

// Eighths hit exact halves: 12.5 goes down to 12, but 37.5 goes up to 38.
TEST(SearchPaging, PercentRoundsHalvesToEven) {
  std::vector<int> eighths;
  for (int k = 1; k <= 8; ++k) eighths.push_back(SearchPercent(k, 8));
  EXPECT_EQ(eighths, std::vector<int>({12, 25, 38, 50, 62, 75, 88, 100}));
  EXPECT_EQ(SearchPercent(1, 2), 50);
  EXPECT_EQ(SearchPercent(1, 3), 33);
  EXPECT_EQ(SearchPercent(2, 3), 67);
  EXPECT_EQ(SearchPercent(1, 6), 17);
}

// The query arrives already encoded and is inserted unchanged; offset 0 is left out.
TEST(SearchPaging, PageUrls) {
  EXPECT_EQ(SearchPageUrl("h:8080", "%61", 0), "http://h:8080/gsearch.php?section=audio&q=%61");
  EXPECT_EQ(SearchPageUrl("h", "%61|%62", 300),
            "http://h/gsearch.php?section=audio&q=%61|%62&offset=300");
}

}  // namespace
}  // namespace kalvora
