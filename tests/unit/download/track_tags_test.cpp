#include <fcntl.h>
#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tstring.h>
#include <unistd.h>

#include <string>

#include "base/FileHandle.h"
#include "download/core/TrackTags.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TrackTagRead.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;
using test::Id3v2TagSize;
using test::ReadTrackTag;

// Forty MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, 417 bytes each),
// every payload byte telling where it stands.
std::string Frames() {
  std::string audio;
  for (int frame = 0; frame < 40; ++frame) {
    std::string one("\xFF\xFB\x90\x00", 4);
    for (int i = 4; i < 417; ++i) one += static_cast<char>((frame * 7 + i) % 251);
    audio += one;
  }
  return audio;
}

class TrackTags : public ::testing::Test {
 protected:
  // Writes `bytes` to a file, tags it as the worker does, and returns the
  // result; the file's bytes are then in `path`.
  TagResult Tag(const std::string& bytes, std::string_view name) {
    test::WriteFile(path, bytes);
    FileHandle file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    EXPECT_TRUE(file.valid());
    return WriteTrackTags(file.get(), name);
  }

  // A file with a tag of its own, written as an uploader's tagger would.
  std::string Uploaded(const char* title, const char* artist, const char* album,
                       TagLib::ID3v2::Version version) {
    test::WriteFile(path, Frames());
    {
      TagLib::MPEG::File file(path.c_str(), false);
      TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
      tag->setTitle(title);
      tag->setArtist(artist);
      tag->setAlbum(album);
      file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version);
    }
    return test::ReadFile(path);
  }

  test::TempDir dir;
  fs::path path = dir / "track.mp3.part";
};

TEST_F(TrackTags, ArtistAndTitleFromTheNameAsID3v23InUtf16BeforeTheSameAudio) {
  struct Case {
    std::string name, artist, title;
  };
  const Case cases[] = {
      {"Rock & Roll Union - Don't Look Back", "Rock & Roll Union", "Don't Look Back"},
      {"Кино - Группа крови", "Кино", "Группа крови"},
      // The first " - " splits: titles hold more of them than artists.
      {"Sigur Rós - Hoppípolla - Live - 2008", "Sigur Rós", "Hoppípolla - Live - 2008"},
      {"No separator here", "", "No separator here"},
      {"Only Artist - ", "Only Artist", ""},
  };
  const std::string audio = Frames();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Tag(audio, c.name), TagResult::Written);
    const test::TrackTagRead read = ReadTrackTag(path);
    EXPECT_EQ(read.version, 3u);
    EXPECT_EQ(read.artist, c.artist);
    EXPECT_EQ(read.title, c.title);
    if (!c.title.empty()) {
      EXPECT_EQ(read.titleEncoding, TagLib::String::UTF16);
    }
    if (!c.artist.empty()) {
      EXPECT_EQ(read.artistEncoding, TagLib::String::UTF16);
    }
    const std::string bytes = test::ReadFile(path);
    EXPECT_EQ(bytes.substr(Id3v2TagSize(bytes)), audio);
  }
}

TEST_F(TrackTags, HostileNamesAreCleanedAndBounded) {
  const std::string longer(100000, 'x');
  struct Case {
    std::string name, artist, title;
  };
  const Case cases[] = {
      {std::string("A\0B\x01\x1F - T\r\ni\tt\x7F", 15), "AB", "Tit"},
      // Bytes that are no UTF-8, an overlong "/" and a surrogate spelled out.
      {"\xFF\xC3 Bad\xC0\xAF - \xED\xA0\x80Ok\xE2\x80", "Bad", "Ok"},
      {"\xEF\xBB\xBF  Spaced  \xC2\x85 - \xC2\xA0x", "Spaced", "\xC2\xA0x"},
      {longer + " - " + longer, std::string(kMaxTagTextCharacters, 'x'),
       std::string(kMaxTagTextCharacters, 'x')},
  };
  const std::string audio = Frames();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name.substr(0, 40)));
    ASSERT_EQ(Tag(audio, c.name), TagResult::Written);
    const test::TrackTagRead read = ReadTrackTag(path);
    EXPECT_EQ(read.artist, c.artist);
    EXPECT_EQ(read.title, c.title);
    const std::string bytes = test::ReadFile(path);
    EXPECT_EQ(bytes.substr(Id3v2TagSize(bytes)), audio);
  }
  // Characters, not bytes, are counted: a cut never splits one.
  std::string cyrillic;
  for (int i = 0; i < 300; ++i) cyrillic += "ж";
  EXPECT_EQ(CleanTagText(cyrillic).size(), kMaxTagTextCharacters * 2);
  // Nothing left to write leaves the file alone.
  EXPECT_EQ(Tag(audio, std::string("\x01 - \x02", 5)), TagResult::Kept);
  EXPECT_EQ(test::ReadFile(path), audio);
}

TEST_F(TrackTags, AFileWithATitleOfItsOwnIsLeftByteForByte) {
  for (const auto version : {TagLib::ID3v2::v3, TagLib::ID3v2::v4}) {
    const std::string uploaded = Uploaded("Uploaded Title", "Uploaded Artist", "Album", version);
    EXPECT_EQ(Tag(uploaded, "Artist - Title"), TagResult::Kept);
    EXPECT_EQ(test::ReadFile(path), uploaded);
  }
}

TEST_F(TrackTags, ATagWithoutATitleGetsOneAndKeepsEverythingElse) {
  const std::string uploaded = Uploaded("", "Uploaded Artist", "Album", TagLib::ID3v2::v4);
  ASSERT_EQ(Tag(uploaded, "Artist - Title"), TagResult::Written);
  const test::TrackTagRead read = ReadTrackTag(path);
  EXPECT_EQ(read.version, 4u);  // the file's own version, so none of its frames is lost
  EXPECT_EQ(read.title, "Title");
  EXPECT_EQ(read.artist, "Uploaded Artist");
  TagLib::MPEG::File file(path.c_str(), false);
  EXPECT_EQ(file.ID3v2Tag()->album(), "Album");
  const std::string bytes = test::ReadFile(path);
  EXPECT_EQ(bytes.substr(Id3v2TagSize(bytes)), uploaded.substr(Id3v2TagSize(uploaded)));
}

TEST_F(TrackTags, WhatIsNoMp3IsLeftAlone) {
  // One frame's header and then no frame where the next should be: a
  // reader looking past it for a tag finds the "ID3" further on, which
  // is no tag of the file, and writing there would change the audio.
  const std::string strayHeader = std::string("\xFF\xFB\x90\x00", 4) + std::string(300, 'a') +
                                  std::string("ID3\x03\0\0\0\0\0\x10", 10) + std::string(300, 'b');
  // Tags whose headers cannot be read back as they stand: a size byte
  // with its eighth bit, and a size past the end of the file.
  const std::string eightBitSize = std::string("ID3\x04\0\0\xFF\x74\x6C\x65", 10) + Frames();
  const std::string pastTheEnd = std::string("ID3\x03\0\0\x7F\x7F\x7F\x7F", 10) + Frames();
  // A second tag behind the first, whose size reaches into the audio.
  const std::string twoTags = std::string("ID3\x03\0\0\0\0\0\x05TIT2x", 15) +
                              std::string("ID3\x03\0\0\0\0\x10\x00", 10) + Frames();
  for (const std::string& bytes :
       {std::string("<html><body>404</body></html>"), std::string(), "junk" + Frames(),
        std::string(5000, '\xFF'), strayHeader, eightBitSize, pastTheEnd, twoTags}) {
    SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 16)));
    EXPECT_EQ(Tag(bytes, "Artist - Title"), TagResult::Kept);
    EXPECT_EQ(test::ReadFile(path), bytes);
  }
  // Among whole frames the same bytes are audio, and the file is tagged.
  std::string patterned = Frames();
  patterned.replace(417 * 3 + 100, 10, std::string("ID3\x03\0\0\0\0\0\x10", 10));
  ASSERT_EQ(Tag(patterned, "Artist - Title"), TagResult::Written);
  const std::string now = test::ReadFile(path);
  EXPECT_EQ(now.substr(Id3v2TagSize(now)), patterned);
}

}  // namespace
}  // namespace kalvora
