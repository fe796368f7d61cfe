#include "base/Utf8.h"

#include <gtest/gtest.h>

#include "base/TextCodec.h"

namespace kalvora {
namespace {

TEST(Utf8, LeadByteAnnouncesTheLength) {
  const std::pair<unsigned, size_t> cases[] = {
      {0x00, 1}, {0x41, 1}, {0x7F, 1},  // ASCII
      {0x80, 0}, {0xBF, 0},             // continuation bytes start nothing
      {0xC0, 2}, {0xC2, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 4},
      {0xF4, 4}, {0xF7, 4}, {0xF8, 0}, {0xFE, 0}, {0xFF, 0},  // no UTF-8 byte at all
  };
  for (const auto& [lead, length] : cases) {
    EXPECT_EQ(Utf8LeadLength(static_cast<unsigned char>(lead)), length) << std::hex << lead;
  }
}

TEST(Utf8, SequenceNeedsAllItsContinuationBytes) {
  const struct {
    std::string_view text;
    size_t at;
    size_t length;
  } cases[] = {
      {"a", 0, 1},
      {"\xD1\x8F", 0, 2},  // я
      {"x\xD1\x8F", 1, 2},
      {"\xE6\x97\xA5", 0, 3},      // 日
      {"\xF0\x9F\x98\x80", 0, 4},  // outside the BMP
      {"\xD1", 0, 0},              // cut off at the end
      {"\xF0\x9F\x98", 0, 0},
      {"\xD1"
       "a",
       0, 0},  // a continuation missing
      {"\xE6\x97"
       "a",
       0, 0},
      {"\x8F", 0, 0},                  // a continuation byte alone
      {"\xF8\x80\x80\x80\x80", 0, 0},  // five-byte forms are gone
      {"ab", 2, 0},                    // past the end
      {"\xD1\x8F\xD1\x8F", 2, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8SequenceAt(c.text, c.at), c.length)
        << testing::PrintToString(std::string(c.text)) << " at " << c.at;
  }
}

TEST(Utf8, ValidityAndTheConverterWalkSequencesAlike) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("a\xD1\x8F\xE6\x97\xA5\xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("a\xD1"));
  EXPECT_FALSE(IsValidUtf8("\xFF"));
  EXPECT_FALSE(
      IsValidUtf8("\x80"
                  "a"));
  // A byte that starts nothing costs one "?" and the next byte is read
  // again; a cut sequence at the end costs one "?" for all of it.
  EXPECT_EQ(Utf8ToAnsi("\xFF"
                       "a"),
            "?a");
  EXPECT_EQ(Utf8ToAnsi("a\xE6\x97"), "a?");
}

}  // namespace
}  // namespace kalvora
