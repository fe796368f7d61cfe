#include <gtest/gtest.h>

#include "base/TextCodec.h"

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

TEST(TextCodec, FormTextKeepsEveryLetterAsAReference) {
  const struct {
    std::string utf8, ansi;
    bool kept;
  } cases[] = {
      {"Bj\xC3\xB6rk", "Bj&#246;rk", false},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "&#321;&#243;d&#378;", false},
      {"\xF0\x9F\x98\x80!", "&#128512;!", false},
      // What the code page holds goes as it always did, "&" and "?" too.
      {"\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE & ?", "\xCA\xE8\xED\xEE & ?", true},
      {"", "", true},
      // A byte that is no UTF-8 has no number to send.
      {"a\xFFz", "a?z", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToAnsiForm(c.utf8), c.ansi) << c.utf8;
    EXPECT_EQ(AnsiKeepsEveryCharacter(c.utf8), c.kept) << c.utf8;
  }
}

TEST(TextCodec, Windows1251DecodesAsIconvDoes) {
  // Every byte alone, then all of them in a row between text, so runs of
  // plain bytes and of the upper half meet at every kind of border.
  std::string all;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(AnsiToUtf8(one), ConvertText(one, "WINDOWS-1251", "UTF-8")) << byte;
    all += one;
  }
  const std::string page = "<td>" + all + all + "</td>";
  EXPECT_EQ(AnsiToUtf8(page), ConvertText(page, "WINDOWS-1251", "UTF-8"));
  // The one byte without a character: "?" in a page, U+FFFD in a file.
  EXPECT_EQ(AnsiToUtf8("a\x98z"), "a?z");
  EXPECT_EQ(DecodeText("a\x98z", TextEncoding::Ansi), "a\xEF\xBF\xBDz");
  EXPECT_EQ(DecodeText(page, TextEncoding::Ansi),
            ConvertText(page, "WINDOWS-1251", "UTF-8", "\xEF\xBF\xBD"));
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

}  // namespace
}  // namespace kalvora
