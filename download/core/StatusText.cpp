/*
 * Computes the row texts from the numbers passed in and keeps no state, so the caller holds on to
 * the last speed.
 */
#include "download/core/StatusText.h"

#include "base/SizeText.h"
#include "base/TimeText.h"

namespace kalvora {

std::string DownloadStatusText(int32_t fullSize, int32_t nowSize, int32_t speed) {
  std::string text;
  if (fullSize == 0) {
    text = "--% " + MegabytesText(nowSize);
  } else {
    // 5 bytes of 200 give 2.5, which rounds to the even 2.
    const double percent = static_cast<double>(nowSize) / (static_cast<double>(fullSize) / 100.0);
    text = std::to_string(RoundHalfEven(percent)) + "% " + MegabytesText(fullSize);
  }
  return text + " MB " + std::to_string(speed) + " Kb/s";
}

int32_t AverageSpeed(int32_t nowSize, uint32_t elapsedMs, int32_t previous) {
  // 3145728 bytes after 2500 ms are 3072 KiB over 2 s, so 1536.
  const uint32_t seconds = elapsedMs / 1000;
  if (seconds < 1) return previous;
  return static_cast<int32_t>((nowSize / 1024) / static_cast<int64_t>(seconds));
}

std::string FailureStatusText(const std::string& reason) { return "Ошибка: " + reason; }

}  // namespace kalvora
