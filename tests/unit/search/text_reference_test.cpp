// The one-pass text functions against the straightforward versions they
// replaced, which cost time in the square of a line's length: both must give
// the same text for every input.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/HexText.h"
#include "base/ProgramState.h"
#include "search/core/MusicListParser.h"
#include "search/core/PageText.h"
#include "search/core/QueryEncoding.h"

namespace kalvora {
namespace {

namespace reference {

// Inside a tag only a closing bracket matters, so a second opening one is swallowed: "<<>>" leaves
// a single ">".
std::string StripTags(std::string_view text) {
  std::string out;
  bool inTag = false;
  for (const char c : text) {
    if (inTag) {
      if (c == '>') inTag = false;
    } else if (c == '<') {
      inTag = true;
    } else {
      out += c;
    }
  }
  return out;
}

// A bar skips the separator, the digits and the trim. Trimming the whole result after each encoded
// byte is the costly part, and it has to stay here because it defines which leading characters of
// the first separator vanish.
std::string EncodeQuery(std::string_view text, int digits, std::string_view separator) {
  if (text.empty()) return {};
  std::string result;
  for (const char c : text) {
    if (c == '|') {
      result += c;
      continue;
    }
    result += separator;
    // Without the cast a byte such as 0xCA would be a negative number where char is signed.
    result += HexNumber(static_cast<unsigned char>(c), digits);
    result = TrimControl(result);
  }
  for (char& c : result) {
    if (c == ' ') c = '%';
  }
  return "%" + result;
}

}  // namespace reference

// Texts made of the characters that steer the functions, with a few
// ordinary ones between them.
std::vector<std::string> MixedTexts(const std::string& alphabet, int count, size_t maxLength) {
  // The fixed seed gives the same texts in each run, so a mismatch can be reproduced. Lengths run
  // from 0 to maxLength inclusive, and the alphabet must not be empty because its size is a
  // divisor.
  std::mt19937 random(20261216);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    std::string text(random() % (maxLength + 1), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    texts.push_back(std::move(text));
  }
  return texts;
}

const std::vector<std::string> kCrafted = {
    "",
    ";",
    "&",
    "&;",
    ";&",
    "&a;",
    "a; b &amp; c",
    "&amp; b; c &amp; d",
    "Rock &amp; Roll &#39;n&#39; <i>(live)</i>",
    "&&&;;;",
    ";;&&",
    "AT&T rocks;",
    "<b>x</b>&lt;y&gt;",
    "<<>>",
    "<a href='&amp;'>&x;</a>",
    "|",
    "||a|",
    " \t\x01 a|b ",
    std::string("\0a\0", 3),
    "Кино - Группа крови",
    std::string(2000, '&') + std::string(2000, ';'),
    std::string(2000, ';') + std::string(2000, '&'),
};

TEST(TextFunctionsAgainstReference, SameResultsOnCraftedAndMixedTexts) {
  std::vector<std::string> texts = kCrafted;
  for (auto& text : MixedTexts("&;<>a |\t\x01\x7f\xd0", 3000, 40)) texts.push_back(std::move(text));
  for (auto& text : MixedTexts("&;a", 50, 5000)) texts.push_back(std::move(text));
  for (const std::string& text : texts) {
    EXPECT_EQ(StripTags(text), reference::StripTags(text)) << text;
  }
}

// The separators put spaces and control characters at the front, the back and the middle, where
// trimming and the change of spaces to percent signs could differ. Each text runs 40 times, for 10
// separators and 4 widths, hence fewer and shorter texts than above.
TEST(TextFunctionsAgainstReference, EncodeQueryForEverySeparatorAndWidth) {
  std::vector<std::string> texts = kCrafted;
  for (auto& text : MixedTexts("|a \x01\x0f\xca\x7f", 500, 24)) texts.push_back(std::move(text));
  const std::string separators[] = {" ", "", " x", "x ", "\t", " \t ", "%%", "\x01", "a b", "  "};
  for (const std::string& separator : separators) {
    for (const int digits : {0, 1, 2, 3}) {
      for (const std::string& text : texts) {
        EXPECT_EQ(EncodeQuery(text, digits, separator),
                  reference::EncodeQuery(text, digits, separator))
            << "[" << text << "] sep [" << separator << "] digits " << digits;
      }
    }
  }
}

TEST(TextFunctionsAgainstReference, HugeEntityNameLineParses) {
  // 0.5 MB of "&amp;" as artist and title: every run is a reference.
  std::string entities;
  for (int i = 0; i < 100000; ++i) entities += "&amp;";
  const std::vector<std::string> page = {
      "<img class=\"playimg\" onclick=\"return operate(1,2,3,'f',200);\" id=\"imgbutton\">", "", "",
      "<div class=\"title_wrap\"><b>" + entities + "</b> &ndash; <span class=\"title\">" +
          entities + "</span> <small class=\"fl_l\">3:20</small></div>"};
  ASSERT_GT(page[3].size(), 1000000u);
  auto state = std::make_unique<ProgramState>();
  ParsMusicList(page, *state, false, "cs{server}.test");
  ASSERT_EQ(state->MusicCount, 1);
  EXPECT_EQ(state->MusicTable[0].Name, std::string(100000, '&') + " - " + std::string(100000, '&'));

  // A line of references left open keeps them all.
  std::string open;
  for (int i = 0; i < 100000; ++i) open += "&#12";
  EXPECT_EQ(DecodeEntities(open), open);
  const std::string encoded = EncodeQuery(std::string(300000, 'a'), 1, " ");
  EXPECT_EQ(encoded.size(), 3 * 300000u);
  EXPECT_EQ(encoded.find_first_not_of("%61"), std::string::npos);
}

}  // namespace
}  // namespace kalvora
