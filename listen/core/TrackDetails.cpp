/*
 * Estimates a track's bitrate from its byte count and its seconds, then words size and bitrate for
 * display, with 0 meaning unknown throughout.
 */
#include "listen/core/TrackDetails.h"

#include <algorithm>

#include "base/SizeText.h"

namespace kalvora {

int32_t RoundBitrate(double value) {
  const auto upper = std::upper_bound(kBitrateTable.begin(), kBitrateTable.end(), value,
                                      [](double x, int32_t entry) { return x < entry; });
  // Both ends must return first, because the code below reads the entries on either side of
  // `value`.
  if (upper == kBitrateTable.begin()) return kBitrateTable.front();
  if (upper == kBitrateTable.end()) return kBitrateTable.back();
  const int32_t lower = *(upper - 1);
  return value - lower <= *upper - value ? lower : *upper;
}

int32_t GetMusicBitrate(int32_t size, int32_t length) {
  if (size <= 0 || length <= 0) return 0;
  const int32_t kibibytes = size / 1024;
  // 3,500,000 bytes over 210 seconds: 3417 KiB gives about 130.2, which snaps to 128.
  return RoundBitrate(static_cast<double>(kibibytes) / length * 8);
}

std::string parsMusicSize(int32_t size) {
  return size == 0 ? kUnknownSizeText : MegabytesText(size) + " MB";
}

std::string parsMusicBitrate(int32_t bitrate) {
  return bitrate == 0 ? kUnknownBitrateText : std::to_string(bitrate) + " Kb/s";
}

}  // namespace kalvora
