#include <gtest/gtest.h>

#include <string>

#include "base/ConversionErrors.h"
#include "search/core/PageText.h"
#include "search/core/QueryEncoding.h"

namespace kalvora {
namespace {

struct EncodeCase {
  std::string text;  // Windows-1251 bytes
  int digits;
  std::string separator;
  std::string expected;
};

// Each byte but the bar becomes the separator plus its hex digits, then spaces turn into percent
// signs and one more is put in front. With separator " x", "ab" grows from "x61" to "x61 x62" and
// ends as "%x61%x62". The width is a minimum, so 5 gives "5" or "05".
TEST(EncodeQuery, EncodesEveryByteButBar) {
  const EncodeCase cases[] = {
      {"\xCA\xE8\xED\xEE", 1, " ", "%CA%E8%ED%EE"},  // "Кино"
      {"a b", 1, " ", "%61%20%62"},
      {" ", 1, " ", "%20"},
      {"a|b", 1, " ", "%61|%62"},
      {"|a", 1, " ", "%|%61"},
      {"a|", 1, " ", "%61|"},
      {"||", 1, " ", "%||"},
      {"\x05", 1, " ", "%5"},
      {"a\x0F"
       "b",
       1, " ", "%61%F%62"},
      {std::string("\0", 1), 1, " ", "%0"},
      {"\x05", 2, " ", "%05"},
      {"", 1, " ", ""},
      // The result's ends are trimmed after each byte, so only the first
      // separator loses its leading space.
      {"ab", 1, " x", "%x61%x62"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeQuery(c.text, c.digits, c.separator), c.expected) << "text: " << c.text;
  }
}

// An empty marker behaves like a missing one: the text is kept from its beginning or to its end.
TEST(ExtractBetween, CutsBetweenFirstOccurrences) {
  struct Case {
    std::string text, start, end, expected;
  };
  const Case cases[] = {
      {"x(12)y(34)", "(", ")", "12"},
      {"Аудиозаписи (250)", "Аудиозаписи (", ")", "250"},
      {"a<b>c</b>d", "", "</b>", "a<b>c"},
      {"a<b>c</b>d", "<b>", "", "c</b>d"},
      {"abc(def", "(", ")", "def"},  // no end marker: nothing cut at the end
      // A missing start marker cuts nothing, the first letter included.
      {"Artist</b> rest", "\">", "</b>", "Artist"},
      // The end marker is looked for after the start marker only.
      {")a(b)", "(", ")", "b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtractBetween(c.text, c.start, c.end), c.expected) << c.text;
}

// Fields count from 1. Blanks and control characters around a field are trimmed, an empty field
// keeps its place, and an index past the last field gives empty text.
TEST(NthField, FieldsOfASeparatedList) {
  struct Case {
    std::string text;
    int index;
    std::string expected;
  };
  const Case cases[] = {
      {"1,12,345,'abc',200", 1, "1"},
      {"1,12,345,'abc',200", 4, "'abc'"},
      {"1,12,345,'abc',200", 5, "200"},
      {"1,12,345,'abc',200", 6, ""},
      {"a, \t b \r,c", 2, "b"},
      {"a,,c", 2, ""},
      {"only", 1, "only"},
      {"only", 2, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NthField(c.text, c.index, ","), c.expected) << c.text << " #" << c.index;
  EXPECT_EQ(NthField("a::b::c", 3, "::"), "c");
}

TEST(StripTags, DropsTagsKeepsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"<b><a href=\"/x\">Artist</a></b> - Title", "Artist - Title"},
      {"a > b", "a > b"},
      {"Title <small", "Title "},  // a tag left open runs to the end
      {"xy<", "xy"},
      {"last char z", "last char z"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripTags(in), out) << in;
}

TEST(SearchQueryText, LettersOutsideTheCodePageGoAsReferences) {
  // "Björk": the reference's bytes are encoded like any others.
  EXPECT_EQ(SearchQueryText("Bj\xC3\xB6rk"), "%42%6A%26%23%32%34%36%3B%72%6B");
  EXPECT_EQ(SearchQueryText("\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE"), "%CA%E8%ED%EE");
  EXPECT_EQ(SearchQueryText("a|b"), "%61|%62");
}

TEST(DecodeEntities, WholeReferencesBecomeCharactersTheRestStays) {
  const std::pair<std::string, std::string> cases[] = {
      // Named, of every group of the set.
      {"Rock &amp; Roll", "Rock & Roll"},
      {"&lt;b&gt; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
      {"Bj&ouml;rk &ndash; J&oacute;ga", "Bj\xC3\xB6rk \xE2\x80\x93 J\xC3\xB3ga"},
      {"&thetasym;&euro;&nbsp;", "\xCF\x91\xE2\x82\xAC\xC2\xA0"},
      // Numeric, decimal and hex in either case, leading zeros allowed.
      {"O&#39;Brien", "O'Brien"},
      {"&#x141;&#X f;&#x00F3;d&#378;",
       "\xC5\x81&#X f;\xC3\xB3"
       "d\xC5\xBA"},
      {"&#128512;", "\xF0\x9F\x98\x80"},
      {"&#0000065;", "A"},
      // Numbers that name no character.
      {"a&#0;b",
       "a\xEF\xBF\xBD"
       "b"},
      {"&#xD800;&#1114112;&#99999999999999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Unterminated, empty, unknown or case-changed: as written.
      {"&amp", "&amp"},
      {"AT&T rocks", "AT&T rocks"},
      {"&#39 x", "&#39 x"},
      {"&#;&#x;&;", "&#;&#x;&;"},
      {"&a; &AMP; &nosuch; &ampx;", "&a; &AMP; &nosuch; &ampx;"},
      {"&thetasyms;", "&thetasyms;"},
      {"tail &", "tail &"},
      // Nested-looking: one pass, and a decoded "&" starts nothing.
      {"&amp;amp;", "&amp;"},
      {"&amp;#39;", "&#39;"},
      {"&&amp;;", "&&;"},
      {"&am&amp;p;", "&am&p;"},
      // A ";" ahead of an "&" no longer hides what follows.
      {"a; b &amp; c", "a; b & c"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DecodeEntities(in), out) << in;
}

// The whole text must be a number: blanks, fractions, a double sign, a hex prefix or a value one
// above the 32-bit maximum are all errors.
TEST(StrToInt, WholeDecimalNumbersOnly) {
  const std::pair<std::string, int32_t> good[] = {
      {"200", 200}, {"0", 0}, {"-5", -5}, {"+7", 7}, {"2147483647", 2147483647}};
  for (const auto& [text, value] : good) EXPECT_EQ(StrToInt(text), value) << text;
  for (const std::string text : {"", "abc", "12a", " 12", "1.5", "+-3", "2147483648", "$1F"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
  }
}

}  // namespace
}  // namespace kalvora
