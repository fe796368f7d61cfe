/*
 * Formats playback seconds as label text, and maps byte counts and pointer positions to seek
 * steps.
 */
#include "listen/core/PlayerTime.h"

#include <algorithm>

#include "base/TimeText.h"

namespace kalvora {

std::string PlayerTimeText(double seconds) {
  return SecToTime(seconds < 0 ? 0 : RoundHalfEven(seconds));
}

std::string TimeLabel(const std::string& playTime, const std::string& totalTime) {
  return playTime + "\\" + totalTime;
}

// Division truncates toward zero: 19999 bytes give 1, -1 gives 0.
int32_t BytesToSteps(int64_t bytes) { return static_cast<int32_t>(bytes / kSeekStepBytes); }

int32_t StepAtPointer(int32_t maximum, int x, int width) {
  if (width <= 0 || maximum <= 0) return 0;
  // Widened first, as the product can exceed 32 bits; 4000 * 150 / 200 gives 3000.
  const int64_t step = static_cast<int64_t>(maximum) * x / width;
  return static_cast<int32_t>(std::clamp<int64_t>(step, 0, maximum));
}

}  // namespace kalvora
