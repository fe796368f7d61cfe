#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ConversionErrors.h"
#include "base/ProgramState.h"
#include "search/core/MusicListParser.h"

namespace kalvora {
namespace {

using Lines = std::vector<std::string>;

const std::string kPattern = "cs{server}.files.test";

// The parser finds its way by this markup: the artist begins after the first quote and angle
// bracket pair, and the title ends at the closing span ahead of the small tag.
std::string NameLine(const std::string& artist, const std::string& title) {
  return "<b><a href=\"/search?q=x\">" + artist + "</a></b> - <span class=\"title\">" + title +
         "</span> <small class=\"fl_l\">3:20</small>";
}

std::string MarkerLine(const std::string& args, const std::string& tail = "") {
  return "<div><img class=\"playimg\" onclick=\"return operate(" + args +
         ");\" id=\"imgbutton\" />" + tail;
}

// One track as the page lays it out: marker line, two filler lines, name line.
Lines Track(const std::string& args, const std::string& artist = "Artist",
            const std::string& title = "Title", const std::string& markerTail = "") {
  // The parser takes the name from the third line below the marker, so both fillers have to stay.
  return {MarkerLine(args, markerTail), "<div class=\"duration\">", "</div>",
          NameLine(artist, title)};
}

Lines Page(std::initializer_list<Lines> tracks, const std::string& footer = "</body>") {
  Lines page{"<html><body>"};
  for (const auto& t : tracks) page.insert(page.end(), t.begin(), t.end());
  page.push_back(footer);
  return page;
}

// The length goes into the file name as well as the fifth field: 200 gives 7,12,345,'song200',200.
std::string Args(int length) {
  return "7,12,345,'song" + std::to_string(length) + "'," + std::to_string(length);
}

// Reads just the first MusicCount slots, because a slot beyond the count is not a track even if
// something was written there.
std::vector<int32_t> Lengths(const ProgramState& s) {
  std::vector<int32_t> out;
  for (int i = 0; i < s.MusicCount; ++i) out.push_back(s.MusicTable[static_cast<size_t>(i)].Length);
  return out;
}

class Parser : public ::testing::Test {
 protected:
  // gtest builds the fixture anew for each test, so no tracks carry over. Tests that loop over
  // cases create a state per round for the same reason.
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
};

TEST_F(Parser, EqualDurationsDroppedOnlyWithLengthOn) {
  const Lines page = Page({Track(Args(200)), Track(Args(215)), Track(Args(200))});
  for (const bool kill : {true, false}) {
    ProgramState s;
    ParsMusicList(page, s, kill, kPattern);
    EXPECT_EQ(Lengths(s),
              kill ? std::vector<int32_t>({200, 215}) : std::vector<int32_t>({200, 215, 200}));
  }
}

// 70000 does not fit in 16 bits and -1 is no real duration, yet both are compared at full value:
// the second 70000 and the second -1 go, and the single 0 stays.
TEST_F(Parser, UnusualDurationsAreComparedToo) {
  ParsMusicList(Page({Track(Args(70000)), Track(Args(-1)), Track(Args(70000)), Track(Args(-1)),
                      Track(Args(0))}),
                *state, true, kPattern);
  EXPECT_EQ(Lengths(*state), std::vector<int32_t>({70000, -1, 0}));
}

// The comparison covers the whole table, not just the current page. The second call stores 215 in
// slot 1, then drops its 200 because slot 0 has held that length since the first call.
TEST_F(Parser, DuplicateOnALaterPageOfTheSameSearchIsDropped) {
  ParsMusicList(Page({Track(Args(200), "First")}), *state, true, kPattern);
  ParsMusicList(Page({Track(Args(215), "Second"), Track(Args(200), "Dup")}), *state, true,
                kPattern);
  EXPECT_EQ(Lengths(*state), std::vector<int32_t>({200, 215}));
  EXPECT_EQ(state->MusicTable[1].Name, "Second - Title");
}

TEST_F(Parser, NamesLoseTagsAndKeepEntitiesDecoded) {
  struct Case {
    std::string artist, title, name;
  };
  const Case cases[] = {
      {"Rock &amp; Roll Band", "<i>Don&#39;t</i> Stop", "Rock & Roll Band - Don't Stop"},
      // Tags go first: a "<" the page wrote as a reference is text.
      {"I &lt;3 &lt;i&gt;", "x", "I <3 <i> - x"},
      {"<span>Кино</span>", "Группа <b>крови</b>", "Кино - Группа крови"},
      {"A", "", "A - "},
  };
  for (const auto& c : cases) {
    ProgramState s;
    ParsMusicList(Page({Track(Args(100), c.artist, c.title)}), s, false, kPattern);
    ASSERT_EQ(s.MusicCount, 1);
    EXPECT_EQ(s.MusicTable[0].Name, c.name);
  }
}

// Fields two, three and four give server, user and file; the first has no part in the address.
// Blanks around a field are trimmed and the single quotes go, even the doubled ones inside a name,
// so 'it''s' becomes its.
TEST_F(Parser, FileUrlFromServerUserAndFileFields) {
  ParsMusicList(Page({Track("1,12,345,'abc',200"), Track("1, 3 ,9,'it''s',61")}), *state, false,
                kPattern);
  ASSERT_EQ(state->MusicCount, 2);
  EXPECT_EQ(state->MusicTable[0].Url, "http://cs12.files.test/u345/audio/abc.mp3");
  EXPECT_EQ(state->MusicTable[1].Url, "http://cs3.files.test/u9/audio/its.mp3");
  EXPECT_EQ(state->MusicTable[0].Length, 200);
}

TEST_F(Parser, BrokenNameLines) {
  const std::pair<std::string, std::string> cases[] = {
      // No pair at all: the artist keeps its first letter; no title end.
      {"Кино</b> - Песня", "Кино - "},
      // Only the title end's own pair: empty artist; the title starts at the
      // line's second character.
      {"Кино</b> - Песня</span> <small class=\"fl_l\">", " - ино - Песня"},
      // The title end before the title's start: empty title.
      {"</span> <small class=\"fl_l\"><b x=\"\">A</b><i y=\"\">T", "A - "},
  };
  for (const auto& [line, name] : cases) {
    ProgramState s;
    Lines page = Page({Track(Args(5))});
    // Index 4 is the name line: header 0, marker 1, fillers 2 and 3.
    page[4] = line;
    ParsMusicList(page, s, false, kPattern);
    ASSERT_EQ(s.MusicCount, 1);
    EXPECT_EQ(s.MusicTable[0].Name, name) << line;
  }
}

// The calls share one state and their order matters: the third drops its track only because the
// second stored one of length 200.
TEST_F(Parser, TotalFromAnyLineAlsoAMarkerLine) {
  state->TotalMusicCount = 7;
  ParsMusicList(Page({}, "<h2>Аудиозаписи (250)</h2>"), *state, false, kPattern);
  EXPECT_EQ(state->TotalMusicCount, 250);
  EXPECT_EQ(state->MusicCount, 0);

  ParsMusicList(Page({Track(Args(200), "A", "B", "<b>Аудиозаписи (5000)</b>")}), *state, false,
                kPattern);
  EXPECT_EQ(state->TotalMusicCount, 5000);
  EXPECT_EQ(state->MusicCount, 1);

  // A dropped track's line is not read for a total.
  ParsMusicList(Page({Track(Args(200), "A", "B", "Аудиозаписи (1)")}), *state, true, kPattern);
  EXPECT_EQ(state->TotalMusicCount, 5000);

  // A page without a total keeps the one before.
  ParsMusicList(Page({Track(Args(300))}), *state, false, kPattern);
  EXPECT_EQ(state->TotalMusicCount, 5000);
}

TEST_F(Parser, MarkerWithoutDigitsAndParenIsAnOrdinaryLine) {
  // Titles may hold the marker text; only digits closed by ")" make a total.
  const std::pair<std::string, int32_t> lines[] = {
      {"Аудиозаписи (много)", 7}, {"Аудиозаписи ()", 7},
      {"Аудиозаписи (live)", 7},  {"Аудиозаписи (1 300)", 7},
      {"Аудиозаписи (12", 7},     {"Аудиозаписи (-5)", 7},
      {"Аудиозаписи (+5)", 7},    {"Аудиозаписи (5x)", 7},
      {"Аудиозаписи", 7},         {"<b>Аудиозаписи (live)</b> and later Аудиозаписи (42)", 42},
      {"Аудиозаписи (007)", 7},   {"Аудиозаписи (0)", 0},
  };
  for (const auto& [line, total] : lines) {
    ProgramState s;
    // The preset 7 must survive a line without a valid total, while a valid 0 replaces it. A
    // marker that fails does not end the search in its line, which is how the later 42 is found.
    s.TotalMusicCount = 7;
    EXPECT_NO_THROW(ParsMusicList(Page({}, line), s, false, kPattern)) << line;
    EXPECT_EQ(s.TotalMusicCount, total) << line;
  }

  // A track titled with the marker is a track like any other.
  state->TotalMusicCount = 30;
  ParsMusicList(Page({Track(Args(200), "Кино", "Аудиозаписи (live)"),
                      Track(Args(201), "Аудиозаписи (", "x)")}),
                *state, false, kPattern);
  ASSERT_EQ(state->MusicCount, 2);
  EXPECT_EQ(state->MusicTable[0].Name, "Кино - Аудиозаписи (live)");
  EXPECT_EQ(state->MusicTable[1].Name, "Аудиозаписи ( - x)");
  EXPECT_EQ(state->TotalMusicCount, 30);
}

TEST_F(Parser, TotalBeyond32BitsCountsAsTheLargestTotal) {
  // A total no 32-bit count holds is still a total, not a broken page; the
  // tracks of the page are read as on any other.
  constexpr int32_t kLargest = 2147483647;
  // 18446744073709551617 is 2 to the 64th plus 1, so a 64-bit sum that wrapped would give 1, and
  // four hundred nines exceed every built-in integer. The value decides, not the number of digits,
  // as the zero-padded 250 shows.
  const std::pair<std::string, int32_t> lines[] = {
      {"Аудиозаписи (2147483647)", kLargest},
      {"Аудиозаписи (2147483648)", kLargest},
      {"Аудиозаписи (99999999999)", kLargest},
      {"Аудиозаписи (" + std::string(400, '9') + ")", kLargest},
      // Leading zeros make no number larger.
      {"Аудиозаписи (0000000000000000000250)", 250},
      {"<b>Аудиозаписи (live)</b> Аудиозаписи (18446744073709551617)", kLargest},
  };
  for (const auto& [line, total] : lines) {
    ProgramState s;
    s.TotalMusicCount = 7;
    EXPECT_NO_THROW(ParsMusicList(Page({Track(Args(200))}, line), s, false, kPattern)) << line;
    EXPECT_EQ(s.TotalMusicCount, total) << line;
    EXPECT_EQ(Lengths(s), std::vector<int32_t>{200}) << line;
  }
}

// The second case has only four fields. The absent fifth reads as empty text, so the message has
// nothing between its quotes.
TEST_F(Parser, MalformedNumbersRaiseConversionErrors) {
  struct Case {
    Lines page;
    std::string message;
  };
  const Case cases[] = {
      {Page({Track("1,12,345,'x',abc")}), "'abc' is not a valid integer value"},
      {Page({Track("1,12,345,'x'")}), "'' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    ProgramState s;
    try {
      ParsMusicList(c.page, s, false, kPattern);
      ADD_FAILURE() << "no error, expected " << c.message;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(Parser, MarkerInTheLastThreeLinesRaisesListIndexError) {
  // Marker at line 2 of 4: its name line would be line 5.
  const Lines page = {"<html>", "first", MarkerLine(Args(99)), "<div>"};
  // With one track in place, slot 1 is the next to fill. Its length is stored before the name line
  // is fetched and the count rises only afterwards, so the failure leaves the count at 1.
  state->MusicCount = 1;
  state->MusicTable[0].Length = 10;
  try {
    ParsMusicList(page, *state, false, kPattern);
    FAIL() << "no error";
  } catch (const EStringListError& e) {
    EXPECT_EQ(std::string(e.what()), "List index out of bounds (5)");
  }
  EXPECT_EQ(state->MusicCount, 1);
  EXPECT_EQ(state->MusicTable[1].Length, 99);  // written, yet counted as empty
}

TEST_F(Parser, TableNeverOverflows) {
  // There is room for one more track. The third track's length would raise a conversion error if
  // it were converted, so this also shows that a full table stops track parsing while the footer's
  // total is still read.
  state->MusicCount = kMusicTableSlots - 1;
  ParsMusicList(Page({Track(Args(1), "Last"), Track(Args(2), "Extra"), Track("1,2,3,'x',bad")},
                     "Аудиозаписи (3000)"),
                *state, false, kPattern);
  EXPECT_EQ(state->MusicCount, kMusicTableSlots);
  EXPECT_EQ(state->MusicTable[kMusicTableSlots - 1].Name, "Last - Title");
  EXPECT_EQ(state->TotalMusicCount, 3000);
}

}  // namespace
}  // namespace kalvora
