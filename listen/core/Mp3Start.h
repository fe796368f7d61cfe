#pragma once
// Where the MP3 frames of a body start: the ID3v2 tag in front of them and
// how far past it the first frame is looked for before the body is taken
// for something else.
#include <cstdint>

namespace kalvora {

// A body whose first 64 KiB after its ID3v2 tag hold no MP3 frame is not MP3.
inline constexpr int64_t kFrameSearchLimit = 64 * 1024;

// The size of an ID3v2 tag at the start of `data` (`size` bytes of the
// file's beginning), header and footer included; 0 when there is none, or
// when the decoder would not skip it as a tag.
int64_t Id3v2Size(const char* data, int64_t size);

}  // namespace kalvora
