#pragma once
// The player's time label and the seek bar's steps.
#include <cstdint>
#include <string>

namespace kalvora {

// Seconds of a stream as "m:ss", rounded to the nearest second (a half to
// the even one). A stream that could not be opened reports -1 s and reads
// "0:00": the status bar says that it could not be played.
std::string PlayerTimeText(double seconds);

// "position\length", as the label under the volume shows it.
std::string TimeLabel(const std::string& playTime, const std::string& totalTime);

// One step of the seek bar is 10000 bytes of decoded sound; -1 (an error)
// gives step 0.
inline constexpr int64_t kSeekStepBytes = 10000;
int32_t BytesToSteps(int64_t bytes);

// The step under a release at `x` of a bar `width` pixels wide whose end is
// `maximum`: the whole width maps onto the track, outside it clamps.
int32_t StepAtPointer(int32_t maximum, int x, int width);

}  // namespace kalvora
