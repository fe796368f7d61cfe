/*
 * Converts short byte strings between UTF-8 and Windows-1251, decodes bodies by the charset in
 * their content type, and checks byte order marks, time texts and rounding. Expected values are
 * spelled as escaped bytes, so the results don't depend on how this source is encoded.
 */
#include <gtest/gtest.h>

#include "base/TextCodec.h"
#include "base/TimeText.h"

namespace kalvora {
namespace {

TEST(TextCodec, Windows1251RoundTripAndReplacement) {
  const std::string kino = "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE";  // "Кино"
  EXPECT_EQ(Utf8ToAnsi(kino), "\xCA\xE8\xED\xEE");
  EXPECT_EQ(AnsiToUtf8("\xCA\xE8\xED\xEE"), kino);
  // Japanese is outside the code page: one "?" per character, neighbours kept.
  EXPECT_EQ(Utf8ToAnsi("a\xE6\x97\xA5\xE6\x9C\xAC"
                       "b"),
            "a??b");
}

TEST(TextCodec, BodyDecodedByItsCharset) {
  EXPECT_EQ(DecodeByCharset("\xCA\xE8\xED\xEE", "text/html; charset=windows-1251"),
            "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE");
  EXPECT_EQ(DecodeByCharset("\xD0\x9A", "text/html; charset=UTF-8"), "\xD0\x9A");
  // Without a charset, bytes that are not UTF-8 are read as Windows-1251.
  EXPECT_EQ(DecodeByCharset("\xCA", "text/html"), "\xD0\x9A");
}

TEST(TextCodec, ByteOrderMarks) {
  EXPECT_EQ(ByteOrderMark(TextEncoding::Utf8), "\xEF\xBB\xBF");
  EXPECT_EQ(ByteOrderMark(TextEncoding::Utf16LE), "\xFF\xFE");
  EXPECT_EQ(ByteOrderMark(TextEncoding::Utf16BE), "\xFE\xFF");
  // A single-byte code page has no byte order mark, hence the empty text.
  EXPECT_EQ(ByteOrderMark(TextEncoding::Ansi), "");
}

TEST(TimeText, SecToTime) {
  // Minutes are not folded into hours: 3725 is 62 * 60 + 5 and gives "62:05".
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0:00"}, {65, "1:05"}, {3725, "62:05"}, {59, "0:59"}, {-1, "-0:01"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(SecToTime(seconds), text) << seconds;
}

TEST(TimeText, HalvesGoToEven) {
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  // 12.5 lies between 12 and 13 and takes the even 12.
  EXPECT_EQ(RoundHalfEven(12.5), 12);
  EXPECT_EQ(RoundHalfEven(37.49), 37);
}

}  // namespace
}  // namespace kalvora
