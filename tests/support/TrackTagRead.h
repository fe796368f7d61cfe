#pragma once
// What a music library reads of a downloaded file's ID3v2 tag, through
// TagLib, and where the tag ends.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kalvora::test {

struct TrackTagRead {
  bool hasTag = false;
  unsigned version = 0;  // ID3v2 major version: 3 for ID3v2.3
  std::string artist;    // TPE1, UTF-8
  std::string title;     // TIT2, UTF-8
  // The text encodings of the TPE1 and TIT2 frames (TagLib::String::Type).
  int artistEncoding = -1;
  int titleEncoding = -1;
};

TrackTagRead ReadTrackTag(const std::filesystem::path& file);

// Bytes of the ID3v2 tag at the front of `bytes`, header and footer
// included; 0 when it starts with none.
std::size_t Id3v2TagSize(std::string_view bytes);

}  // namespace kalvora::test
