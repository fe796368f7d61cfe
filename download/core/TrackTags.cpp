#include "download/core/TrackTags.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>

#include "base/TrackName.h"
#include "base/Utf8.h"

namespace kalvora {
namespace {

bool IsTagWorthy(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;  // control characters
  if (c == 0xFEFF || c == 0xFFFE) return false;           // byte-order marks
  if (c >= 0xD800 && c <= 0xDFFF) return false;           // surrogates, which UTF-16 cannot take
  return c <= 0x10FFFF;
}

// The shortest form of each sequence length: a longer one is a character
// spelled in too many bytes, which decoders read differently.
constexpr char32_t kLeastForLength[] = {0, 0, 0x80, 0x800, 0x10000};

// An MPEG audio frame header: the sync bits, and a version, layer, bitrate
// and sample rate that exist.
bool IsFrameHeader(const unsigned char* h) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  if (((h[1] >> 3) & 0x03) == 0x01) return false;  // reserved version
  if (((h[1] >> 1) & 0x03) == 0x00) return false;  // reserved layer
  if ((h[2] >> 4) == 0x0F) return false;           // bad bitrate
  return ((h[2] >> 2) & 0x03) != 0x03;             // reserved sample rate
}

enum class Start { Tag, Frame, Other };

// What the file begins with, read through its own handle. A tag counts
// only when its header is whole and sound: a version TagLib reads (2 to
// 4), a size of seven-bit bytes, the tag ending within the file, and no
// second tag behind it. What
// cannot be read as such is the uploader's, and left as it is.
Start FileStart(int fd) {
  unsigned char head[10] = {};
  const ssize_t got = ::pread(fd, head, sizeof head, 0);
  if (got >= 3 && head[0] == 'I' && head[1] == 'D' && head[2] == '3') {
    struct stat file {};
    if (got != static_cast<ssize_t>(sizeof head) || ::fstat(fd, &file) != 0) return Start::Other;
    if (head[3] < 2 || head[3] > 4 || head[4] == 0xFF) return Start::Other;
    uint64_t size = sizeof head + ((head[5] & 0x10) != 0 ? 10 : 0);
    for (int i = 6; i < 10; ++i) {
      if (head[i] >= 0x80) return Start::Other;
      size += static_cast<uint64_t>(head[i]) << (7 * (9 - i));
    }
    if (size > static_cast<uint64_t>(file.st_size)) return Start::Other;
    // A second tag right behind the first is taken into it when the file is
    // written, as far as its own header says, audio and all.
    char next[3] = {};
    const bool another = ::pread(fd, next, sizeof next, static_cast<off_t>(size)) == 3 &&
                         std::string_view(next, 3) == "ID3";
    return another ? Start::Other : Start::Tag;
  }
  return got >= 4 && IsFrameHeader(head) ? Start::Frame : Start::Other;
}

void PutText(TagLib::ID3v2::Tag& tag, const TagLib::ByteVector& id, const std::string& text) {
  tag.removeFrames(id);
  auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF16);
  frame->setText(TagLib::String(text, TagLib::String::UTF8));
  tag.addFrame(frame);  // the tag owns it
}

}  // namespace

std::string CleanTagText(std::string_view text) {
  std::string out;
  out.reserve(std::min(text.size(), kMaxTagTextCharacters * 4));
  size_t characters = 0;
  for (size_t at = 0; at < text.size() && characters < kMaxTagTextCharacters;) {
    const size_t length = Utf8SequenceAt(text, at);
    if (length == 0) {
      ++at;  // a stray byte
      continue;
    }
    const char32_t c = Utf8CodePointAt(text, at, length);
    if (c >= kLeastForLength[length] && IsTagWorthy(c)) {
      out.append(text, at, length);
      ++characters;
    }
    at += length;
  }
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') + 1 - first);
}

TagResult WriteTrackTags(int fd, std::string_view trackName) {
  const TrackNameParts parts = SplitTrackName(trackName);
  const std::string artist = CleanTagText(parts.artist);
  const std::string title = CleanTagText(parts.title);
  if (artist.empty() && title.empty()) return TagResult::Kept;
  const Start start = FileStart(fd);
  if (start == Start::Other) return TagResult::Kept;

  // The stream closes the handle it is given: a second one of the file.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return TagResult::Kept;
  TagLib::FileStream stream(own, false);
  if (!stream.isOpen()) {
    ::close(own);
    return TagResult::Kept;
  }
  if (stream.readOnly()) return TagResult::Kept;
  TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
  if (!file.isValid()) return TagResult::Kept;
  // A tag found past the first frame is a pattern in the audio, not a tag
  // of the file: writing there would change the audio.
  if (file.hasID3v2Tag() != (start == Start::Tag)) return TagResult::Kept;

  TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
  if (file.hasID3v2Tag() && !tag->title().isEmpty()) return TagResult::Kept;
  // A tag of the file's own keeps its version and every frame it has;
  // only a title, and an artist where it has none, are added.
  const bool addTitle = !title.empty();
  const bool addArtist = !artist.empty() && tag->artist().isEmpty();
  if (!addTitle && !addArtist) return TagResult::Kept;
  const unsigned version = file.hasID3v2Tag() ? tag->header()->majorVersion() : 3;
  if (addTitle) PutText(*tag, "TIT2", title);
  if (addArtist) PutText(*tag, "TPE1", artist);
  const bool saved =
      file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                version == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate);
  return saved ? TagResult::Written : TagResult::Failed;
}

}  // namespace kalvora
