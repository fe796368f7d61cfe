/*
 * Tests the history's text format in memory and on disk: DecodeHistory splits bytes into entries
 * and finds their encoding, EncodeHistory turns them back into bytes, and AddToHistory changes the
 * list in between. Many cases compare exact bytes or make a round trip, so that reading a history
 * and saving it again neither loses, splits nor joins entries. The last two tests work on real
 * files, each in a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>

#include "app/core/HistoryFile.h"
#include "base/WholeFile.h"
#include "tests/support/TempDir.h"
#include "tests/unit/base/SaveFaults.h"

namespace kalvora {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Entries are UTF-8 in memory whatever the file's encoding, so the tests expect these UTF-8 forms
// after decoding, even from Windows-1251 or UTF-16 bytes.
const std::string kKino = "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE";  // "Кино" in UTF-8
const std::string kKinoAnsi = "\xCA\xE8\xED\xEE";              // the same in Windows-1251
const std::string kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";         // "日本"

TEST(HistoryFile, ReadingSplitsAtEveryKindOfBreak) {
  struct Case {
    std::string bytes;
    Lines entries;
  };
  // A break ends an entry rather than standing between two: "a\r" is one entry, "\r\n" is one
  // empty entry and no bytes are no entries. The text stops at the first NUL, so "b" is kept while
  // "c" and "d" behind it are dropped. That case needs the s suffix, as a plain literal would
  // already be cut at its first NUL.
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR is two breaks
      {"a\r\n\r\n b \r\n", {"a", "", " b "}},
      {"\r\n", {""}},
      {"", {}},
      {"a\r", {"a"}},
      {"a\r\nb\0c\r\nd\0"s, {"a", "b"}},
      {kKinoAnsi + "\r\n", {kKino}},
  };
  for (const Case& c : cases) {
    const HistoryText history = DecodeHistory(c.bytes);
    EXPECT_EQ(history.entries, c.entries) << testing::PrintToString(c.bytes);
    // Without a byte order mark the encoding is ANSI, for empty input too.
    EXPECT_EQ(history.encoding, TextEncoding::Ansi);
  }
}

TEST(HistoryFile, WritingEndsEveryEntryWithCrLfInTheAnsiCodePage) {
  // No entries and one empty entry must stay apart in the file: the first writes nothing, the
  // second a bare line break.
  EXPECT_EQ(EncodeHistory({}, TextEncoding::Ansi), "");
  EXPECT_EQ(EncodeHistory({"", "a b"}, TextEncoding::Ansi), "\r\na b\r\n");
  EXPECT_EQ(EncodeHistory({kKino}, TextEncoding::Ansi), kKinoAnsi + "\r\n");
}

TEST(HistoryFile, AnAnsiHistoryWithALetterTheCodePageLacksIsWrittenAsUtf16) {
  const std::string bjork = "Bj\xC3\xB6rk";
  // One letter outside Windows-1251 switches the whole file, whether it stands in the first entry
  // or the last; kKino alone would have fitted.
  for (const Lines& entries : {Lines{kNihon + " x", kKino}, Lines{kKino, bjork}}) {
    const std::string bytes = EncodeHistory(entries, TextEncoding::Ansi);
    EXPECT_TRUE(bytes.starts_with("\xFF\xFE")) << entries.back();
    const HistoryText again = DecodeHistory(bytes);
    EXPECT_EQ(again.entries, entries);
    EXPECT_EQ(again.encoding, TextEncoding::Utf16LE);
  }
  EXPECT_EQ(EncodeHistory({bjork}, TextEncoding::Ansi),
            "\xFF\xFE"s + "B\0j\0\xF6\0r\0k\0\r\0\n\0"s);
  // Read from an ANSI file, kept whole, and still ANSI when nothing is
  // beyond it: byte for byte what was read.
  const std::string ansi = kKinoAnsi + "\r\n? & \xB9\r\n\r\n";
  // The "?" here is a letter of the text like any other and must not be taken for the sign of a
  // failed conversion, which would turn the file into UTF-16.
  EXPECT_EQ(EncodeHistory(DecodeHistory(ansi).entries, TextEncoding::Ansi), ansi);
}

TEST(HistoryFile, AByteOrderMarkSelectsTheEncodingAndIsWrittenBack) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
  };
  // The UTF-16 texts hold NUL bytes, so their length is given: 2 for the mark, 8 for four Cyrillic
  // letters, 4 for the break, 4 for two Japanese characters and 4 for the last break make 22.
  const Case cases[] = {
      {"UTF-8", "\xEF\xBB\xBF" + kKino + "\r\n" + kNihon + "\r\n", TextEncoding::Utf8},
      {"UTF-16LE",
       std::string("\xFF\xFE\x1A\x04\x38\x04\x3D\x04\x3E\x04\r\0\n\0\xE5\x65\x2C\x67\r\0\n\0", 22),
       TextEncoding::Utf16LE},
      {"UTF-16BE",
       std::string("\xFE\xFF\x04\x1A\x04\x38\x04\x3D\x04\x3E\0\r\0\n\x65\xE5\x67\x2C\0\r\0\n", 22),
       TextEncoding::Utf16BE},
  };
  for (const Case& c : cases) {
    const HistoryText history = DecodeHistory(c.bytes);
    EXPECT_EQ(history.encoding, c.encoding) << c.name;
    EXPECT_EQ(history.entries, (Lines{kKino, kNihon})) << c.name;
    EXPECT_EQ(EncodeHistory(history.entries, history.encoding), c.bytes) << c.name;
  }
  // A UTF-16 NUL ends the text too.
  EXPECT_EQ(DecodeHistory(std::string("\xFF\xFE"
                                      "a\0\0\0b\0",
                                      8))
                .entries,
            Lines{"a"});
}

TEST(HistoryFile, InvalidUtf16UnitBecomesAReplacementAndTheRestIsKept) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair
  // Code units, to be written in either byte order behind its mark.
  struct Case {
    const char* what;
    std::vector<uint16_t> units;
    Lines entries;
  };
  // A surrogate without a partner costs only itself. In D800 D83D DE00 the first unit becomes
  // U+FFFD, and the other two still pair up as U+1F600; a decoder that took units two by two would
  // lose the smile.
  const Case cases[] = {
      {"lone high surrogate",
       {'a', '\r', '\n', 0xD800, 'b', '\r', '\n', 'c', '\r', '\n'},
       {"a", fffd + "b", "c"}},
      {"lone low surrogate", {0xDC00, 'x', '\r', '\n', 'y', '\r', '\n'}, {fffd + "x", "y"}},
      {"high surrogate before a pair",
       {0xD800, 0xD83D, 0xDE00, '\r', '\n', 'z', '\r', '\n'},
       {fffd + smile, "z"}},
      {"two lone ones",
       {'k', 0xDFFF, 0xDBFF, '\r', '\n', 0x041A, '\r', '\n'},
       {"k" + fffd + fffd, kKino.substr(0, 2)}},
      {"high surrogate at the end", {'a', '\r', '\n', 'b', 0xD800}, {"a", "b" + fffd}},
  };
  for (const Case& c : cases) {
    for (const bool little : {true, false}) {
      std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
      for (const uint16_t unit : c.units) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += little ? std::string{low, high} : std::string{high, low};
      }
      const HistoryText history = DecodeHistory(bytes);
      EXPECT_EQ(history.entries, c.entries) << c.what << (little ? " LE" : " BE");
      // What is saved at close is what was read, the replacement included.
      EXPECT_EQ(DecodeHistory(EncodeHistory(history.entries, history.encoding)).entries, c.entries)
          << c.what;
    }
  }
  // An odd byte at the end is one replacement, nothing before it is lost.
  EXPECT_EQ(DecodeHistory(std::string("\xFF\xFE"
                                      "a\0\r\0\n\0b\0c",
                                      11))
                .entries,
            (Lines{"a", "b" + fffd}));
}

TEST(HistoryFile, AddingIgnoresExactDuplicatesOnly) {
  Lines entries{"Kino", "kino", " Kino"};
  // The comparison is exact in letter case and blanks, so "kino" is refused here while "KINO" and
  // "Kino " below are new entries.
  EXPECT_FALSE(AddToHistory(entries, "kino").added);
  EXPECT_TRUE(AddToHistory(entries, "KINO").added);
  EXPECT_TRUE(AddToHistory(entries, "Kino ").added);
  // A refused duplicate keeps its old place: "Kino" stays first instead of moving to the end.
  EXPECT_FALSE(AddToHistory(entries, "Kino").added);
  EXPECT_EQ(entries, (Lines{"Kino", "kino", " Kino", "KINO", "Kino "}));
}

TEST(HistoryFile, ATextTheFileCannotHoldAsOneEntryIsNotAdded) {
  // A pasted search may hold a line break (the file would split it) or a
  // NUL (reading stops there, and every later entry would be lost).
  for (const std::string& name : {"a\r\nb"s, "a\nb"s, "a\rb"s, "line\n"s, "a\0b"s}) {
    SCOPED_TRACE(testing::PrintToString(name));
    for (const TextEncoding encoding : {TextEncoding::Ansi, TextEncoding::Utf16LE}) {
      Lines entries{"first"};
      EXPECT_FALSE(AddToHistory(entries, name).added);
      // The entry behind it shows the damage had the name got in: a NUL would hide "last" from the
      // next reading, and a break would add an entry before it.
      entries.push_back("last");
      EXPECT_EQ(DecodeHistory(EncodeHistory(entries, encoding)).entries, entries);
    }
  }
}

TEST(HistoryFile, FullHistoryDropsTheOldestAndALongerOneStaysAsLong) {
  // These sizes stand around the limit of 1000. 999 entries grow to 1000 and keep "song 0"; 1000
  // lose it and stay 1000; 1200 also lose just one and stay 1200, so a longer history is not cut
  // down to the limit.
  for (const size_t size : {size_t{999}, size_t{1000}, size_t{1200}}) {
    Lines entries;
    for (size_t i = 0; i < size; ++i) entries.push_back("song " + std::to_string(i));
    const HistoryChange change = AddToHistory(entries, "new");
    EXPECT_TRUE(change.added);
    EXPECT_EQ(change.droppedOldest, size >= 1000) << size;
    EXPECT_EQ(entries.size(), size < 1000 ? size + 1 : size) << size;
    EXPECT_EQ(entries.front(), size >= 1000 ? "song 1" : "song 0");
    EXPECT_EQ(entries.back(), "new");
    // A duplicate leaves even a long history alone.
    EXPECT_FALSE(AddToHistory(entries, "song 500").added);
    EXPECT_EQ(entries.back(), "new");
  }
}

TEST(HistoryFile, MissingFileIsNoHistoryButAnUnreadableOneThrows) {
  // The random number keeps test runs going on at the same time out of each other's folder.
  std::random_device random;
  const auto folder =
      std::filesystem::temp_directory_path() / ("kalvora-history-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  const auto file = HistoryFilePath(folder);
  EXPECT_FALSE(LoadHistoryFile(file));

  SaveHistoryFile(file, {{kKino, kNihon}, TextEncoding::Utf16LE});
  const auto loaded = LoadHistoryFile(file);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->entries, (Lines{kKino, kNihon}));
  EXPECT_EQ(loaded->encoding, TextEncoding::Utf16LE);

  std::filesystem::remove(file);
  // A folder in the file's place exists but cannot be read as a file. Unlike removed permissions,
  // this also holds when the tests run as root.
  std::filesystem::create_directory(file);
  EXPECT_THROW(LoadHistoryFile(file), std::runtime_error);
  EXPECT_THROW(SaveHistoryFile(file, {}), std::runtime_error);
  std::filesystem::remove_all(folder);
}

TEST(HistoryFile, FailedSaveLeavesTheEarlierHistory) {
  test::TempDir folder;
  const auto file = HistoryFilePath(folder.path());
  // Encoded, this is 3 + 300 * 17 = 5103 bytes against the 6 of the earlier file, so a save that
  // stopped partway could not pass for the old content.
  const HistoryText longer{Lines(300, kKino + " " + kNihon), TextEncoding::Utf8};
  test::ExpectFailedSavesLeaveTheFile(file, kKinoAnsi + "\r\n",
                                      [&] { SaveHistoryFile(file, longer); });
}

}  // namespace
}  // namespace kalvora
