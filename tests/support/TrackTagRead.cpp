/*
 * Reads a file's ID3v2 tag back through TagLib, and separately measures a tag from its ten header
 * bytes alone.
 */
#include "tests/support/TrackTagRead.h"

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

namespace kalvora::test {
namespace {

int EncodingOf(TagLib::ID3v2::Tag& tag, const char* id) {
  const auto& frames = tag.frameListMap()[id];
  if (frames.isEmpty()) return -1;
  const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frames.front());
  // A missing frame and a frame that holds no text both come out as -1.
  return text ? static_cast<int>(text->textEncoding()) : -1;
}

}  // namespace

TrackTagRead ReadTrackTag(const std::filesystem::path& file) {
  // False skips the audio properties, which no field here needs.
  TagLib::MPEG::File mpeg(file.c_str(), false);
  TrackTagRead read;
  if (!mpeg.isValid() || !mpeg.hasID3v2Tag()) return read;
  TagLib::ID3v2::Tag* tag = mpeg.ID3v2Tag();
  read.hasTag = true;
  read.version = tag->header()->majorVersion();
  read.artist = tag->artist().to8Bit(true);
  read.title = tag->title().to8Bit(true);
  read.artistEncoding = EncodingOf(*tag, "TPE1");
  read.titleEncoding = EncodingOf(*tag, "TIT2");
  return read;
}

std::size_t Id3v2TagSize(std::string_view bytes) {
  if (bytes.size() < 10 || !bytes.starts_with("ID3")) return 0;
  std::size_t size = 0;
  // Size bytes carry seven bits each, high byte first: 00 00 02 01 is 2 * 128 + 1 = 257, so the
  // tag takes 267 bytes without a footer.
  for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<unsigned char>(bytes[i]) & 0x7F);
  const bool footer = (static_cast<unsigned char>(bytes[5]) & 0x10) != 0;
  return 10 + size + (footer ? 10 : 0);
}

}  // namespace kalvora::test
