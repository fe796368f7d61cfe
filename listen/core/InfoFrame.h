#pragma once
// The frame count an MP3 file announces in its first frame (a Xing or Info
// header, or a VBRI header), read before the decoder sees it. Any place the
// decoder might take for the first frame is looked at. A count the
// file cannot hold is a lie: libmpg123 walks every announced frame when it
// works out the length of a resampled stream, so a 600-byte file claiming
// 750 million frames would keep it busy for seconds.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kalvora {

struct InfoFrameClaim {
  int64_t frames = 0;         // as announced
  int64_t minFrameBytes = 0;  // the smallest frame of the file's version, layer and rate
};

// The farthest from a frame's first byte that such a header reaches.
inline constexpr size_t kInfoFrameReach = 54;

// The frame count announced by an MPEG audio frame that starts at `data`, if
// one starts there and announces one; `size` bytes are there, which is at
// least kInfoFrameReach unless the file ends sooner.
std::optional<InfoFrameClaim> InfoFrameClaimAt(const char* data, size_t size);

// Whether `claim` fits in a file of `fileBytes` bytes: every frame takes at
// least the smallest frame size of its kind.
bool ClaimFits(const InfoFrameClaim& claim, int64_t fileBytes);

}  // namespace kalvora
