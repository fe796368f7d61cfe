#pragma once
// The texts a download's row shows: waiting, running, paused, done, failed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalvora {

// "p% m MB": p = received / (total / 100) rounded half to even, m the total
// in MiB with two decimals and a point whatever the locale. With no
// announced total (`fullSize` 0) the percentage is unknown: "--% m MB" with
// m the MiB received so far.
std::string ProgressText(int32_t fullSize, int32_t nowSize);

// "p% m MB k Kb/s" with k the average speed, and ", m:ss" once the time
// left can be told.
std::string DownloadStatusText(int32_t fullSize, int32_t nowSize, int32_t speed,
                               std::optional<int64_t> secondsLeft = std::nullopt);

// Average rate in whole KiB/s since the start: received KiB over whole
// elapsed seconds, both truncated. In the first second the rate is not yet
// known and `previous` is kept.
int32_t AverageSpeed(int32_t nowSize, uint32_t elapsedMs, int32_t previous);

// A download asked beyond the limit of those running at once.
std::string QueuedStatusText();
// A paused download: "Пауза: " and what it has so far.
std::string PausedStatusText(int32_t fullSize, int32_t nowSize);
// A completed download: "Готово: " and the file's size in MiB.
std::string FinishedStatusText(int64_t bytes);
// A failed download's row: "Ошибка: " and a short reason.
std::string FailureStatusText(const std::string& reason);

// How far the row's bar goes, in percent (0..100), read from its status
// text, so that bar and text never disagree: a running or paused row's
// percentage, 100 for a finished one; nothing where the text tells none
// (waiting, failed, no total announced).
std::optional<int> StatusPercent(std::string_view text);

}  // namespace kalvora
