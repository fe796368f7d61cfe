// What a failed download leaves to go on with: it comes from outside and is
// read strictly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "download/core/ResumeNote.h"
#include "tests/support/TempDir.h"

namespace kalvora {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

TEST(ResumeNote, HostileValuesComeBackAsTheyWere) {
  ResumeNote note;
  note.url = "http://host/a b%41\r\nbytes 0\n\xD0\xAF.mp3"s;
  note.bytes = 123456;
  note.etag = "\"x\nurl http://evil/\0\"z"s;
  note.lastModified = "Wed, 01 Jan 2025 12:00:00 GMT";
  note.contentLength = 999999;
  const std::string text = FormatResumeNote(note);
  // One line a key: nothing a server sends adds one.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
  const std::optional<ResumeNote> read = ParseResumeNote(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->url, note.url);
  EXPECT_EQ(read->bytes, note.bytes);
  EXPECT_EQ(read->etag, note.etag);
  EXPECT_EQ(read->lastModified, note.lastModified);
  EXPECT_EQ(read->contentLength, note.contentLength);

  ResumeNote bare;
  bare.url = "http://h/f";
  bare.bytes = 7;
  const std::optional<ResumeNote> readBare = ParseResumeNote(FormatResumeNote(bare));
  ASSERT_TRUE(readBare);
  EXPECT_EQ(readBare->etag, "");
  EXPECT_FALSE(readBare->contentLength);
}

TEST(ResumeNote, AnythingElseMeansStartFromZero) {
  const std::string head = "kalvora-part 1\n";
  const std::string good = head + "url http://h/f\nbytes 10\n";
  ASSERT_TRUE(ParseResumeNote(good));
  const std::string broken[] = {
      "",
      "url http://h/f\nbytes 10\n",                           // not ours
      "kalvora-part 2\nurl http://h/f\nbytes 10\n",           // another format
      head + "url http://h/f\nbytes 10",                      // cut short
      head + "url http://h/f\n",                              // no byte count
      head + "bytes 10\n",                                    // no URL
      head + "url \nbytes 10\n",                              // empty URL
      head + "url http://h/f\nbytes -1\n",                    // negative
      head + "url http://h/f\nbytes 1e3\n",                   // not a count
      head + "url http://h/f\nbytes 99999999999999999999\n",  // too big
      head + "url http://h/f\nbytes 10\nbytes 11\n",          // twice
      head + "url http://h/f\nbytes 10\nsize 11\n",           // unknown key
      head + "url http://h/f\nbytes 10\n\n",                  // empty line
      head + "url http://h/f g\nbytes 10\n",                  // raw space
      head + "url http://h/f%0\nbytes 10\n",                  // short escape
      head + "url http://h/f%zz\nbytes 10\n",                 // bad escape
      head + "url http://h/%41\nbytes 10\n",                  // needless escape
      head + "url http://h/\xD0\xAF\nbytes 10\n",             // raw high byte
      head + "url http://h/f\nbytes 10\ncontent-length 9\n",  // more bytes than the file
      head + "url http://h/f\r\nbytes 10\n",                  // CR
      head + "url http://h/f\nbytes 10\n" + std::string(70000, 'x') + "\n",
  };
  for (const std::string& text : broken) EXPECT_FALSE(ParseResumeNote(text)) << text;
}

TEST(ResumeNote, SavedBesideTheTargetAndRefusedWhenNotOurs) {
  test::TempDir folder("kalvora-note");
  const std::string target = (folder / "Song.mp3").string();
  ResumeNote note;
  note.url = "http://h/f";
  note.bytes = 42;
  ASSERT_TRUE(SaveResumeNote(target, note));
  EXPECT_EQ(ResumeNotePath(target), target + ".info");
  ASSERT_TRUE(LoadResumeNote(target));
  EXPECT_EQ(LoadResumeNote(target)->bytes, 42);
  RemoveResumeNote(target);
  EXPECT_FALSE(fs::exists(target + ".info"));

  // A link in its place: neither read, nor written through, nor removed.
  const fs::path outside = folder / "outside.txt";
  std::ofstream(outside) << FormatResumeNote(note);
  fs::create_symlink(outside, target + ".info");
  EXPECT_FALSE(LoadResumeNote(target));
  EXPECT_FALSE(SaveResumeNote(target, note));
  RemoveResumeNote(target);
  EXPECT_TRUE(fs::is_symlink(target + ".info"));
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), FormatResumeNote(note));

  // A user's own file of that name is not taken for a note: neither
  // removed nor overwritten.
  const std::string other = (folder / "Other.mp3").string();
  std::ofstream(other + ".info") << "my notes\n";
  RemoveResumeNote(other);
  EXPECT_FALSE(SaveResumeNote(other, note));
  std::ifstream mine(other + ".info");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "my notes\n");
}

}  // namespace
}  // namespace kalvora
