#include "listen/core/TrackDetails.h"

#include <algorithm>
#include <cstdlib>

namespace kalvora {

int32_t RoundBitrate(double value) {
  const auto upper = std::upper_bound(kBitrateTable.begin(), kBitrateTable.end(), value,
                                      [](double x, int32_t entry) { return x < entry; });
  if (upper == kBitrateTable.begin()) return kBitrateTable.front();
  if (upper == kBitrateTable.end()) return kBitrateTable.back();
  const int32_t lower = *(upper - 1);
  return value - lower <= *upper - value ? lower : *upper;
}

int32_t GetMusicBitrate(int32_t size, int32_t length) {
  if (length <= 0) return kBitrateTable.front();
  const int32_t kibibytes = size / 1024;
  return RoundBitrate(static_cast<double>(kibibytes) / length * 8);
}

std::string parsMusicSize(int32_t size) {
  // Whole arithmetic in hundredths of a MiB: the third decimal alone decides
  // the rounding, with no binary fraction in the way (0.125 gives 0.13).
  const int64_t bytes = std::llabs(static_cast<int64_t>(size));
  const int64_t hundredths = (bytes * 100 + 1024 * 1024 / 2) / (1024 * 1024);
  std::string fraction = std::to_string(hundredths % 100);
  if (fraction.size() < 2) fraction.insert(0, 1, '0');
  std::string text = size < 0 && hundredths != 0 ? "-" : "";
  return text + std::to_string(hundredths / 100) + "." + fraction + " MB";
}

std::string parsMusicBitrate(int32_t bitrate) { return std::to_string(bitrate) + " Kb/s"; }

}  // namespace kalvora
