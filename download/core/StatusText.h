#pragma once
// The texts a download's row shows while it runs and when it fails.
#include <cstdint>
#include <string>

namespace kalvora {

// "p% m MB k Kb/s": p = received / (total / 100) rounded half to even, m the
// total in MiB with two decimals and a point whatever the locale, k the
// average speed. With no announced total (`fullSize` 0) the percentage is
// unknown: the text is "--% m MB k Kb/s" with m the MiB received so far.
std::string DownloadStatusText(int32_t fullSize, int32_t nowSize, int32_t speed);

// Average rate in whole KiB/s since the start: received KiB over whole
// elapsed seconds, both truncated. In the first second the rate is not yet
// known and `previous` is kept.
int32_t AverageSpeed(int32_t nowSize, uint32_t elapsedMs, int32_t previous);

// A failed download's row: "Ошибка: " and a short reason.
std::string FailureStatusText(const std::string& reason);

}  // namespace kalvora
