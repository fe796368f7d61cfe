#pragma once
// The frame count an MP3 file announces in its first frame (a Xing or Info
// header, or a VBRI header), read before the decoder sees it. A count the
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

enum class InfoFrameScan {
  NeedMore,  // the first frame and its header are not all there yet
  None,      // the first frame announces no frame count
  Found,
};

// Looks at the first MPEG audio frame in `data` (which starts after any
// ID3v2 tag). `claim` is set when the result is Found.
InfoFrameScan ScanInfoFrame(const char* data, size_t size, InfoFrameClaim* claim);

// Whether `claim` fits in a file of `fileBytes` bytes: every frame takes at
// least the smallest frame size of its kind.
bool ClaimFits(const InfoFrameClaim& claim, int64_t fileBytes);

}  // namespace kalvora
