// The partial answers a resumed download accepts: the header comes from
// outside and is read strictly.
#include <gtest/gtest.h>

#include <optional>

#include "download/core/ContentRange.h"

namespace kalvora {
namespace {

TEST(ContentRange, OnlyAnExactRangeIsRead) {
  const struct {
    const char* text;
    std::optional<ContentRange> range;
  } cases[] = {
      {"bytes 600-999/1000", ContentRange{600, 999, 1000}},
      {"bytes 0-0/1", ContentRange{0, 0, 1}},
      {"bytes 5-9/9", std::nullopt},      // ends past the file
      {"bytes 9-5/20", std::nullopt},     // backwards
      {"bytes 600-999/*", std::nullopt},  // size unknown
      {"bytes */1000", std::nullopt},     // the 416 form
      {"bytes 600-999/1000 ", std::nullopt},
      {"bytes -1-999/1000", std::nullopt},
      {"bytes +600-999/1000", std::nullopt},
      {"items 600-999/1000", std::nullopt},
      {"bytes=600-999/1000", std::nullopt},
      {"bytes 600-99999999999999999999/1000", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<ContentRange> read = ParseContentRange(c.text);
    ASSERT_EQ(read.has_value(), c.range.has_value()) << c.text;
    if (read) {
      EXPECT_EQ(read->first, c.range->first) << c.text;
      EXPECT_EQ(read->last, c.range->last) << c.text;
      EXPECT_EQ(read->total, c.range->total) << c.text;
    }
  }
}

}  // namespace
}  // namespace kalvora
