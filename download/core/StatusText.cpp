/*
 * Builds the status texts of a download and reads the percentage back out of them. StatusPercent
 * relies on the prefixes and on the number standing first in ProgressText, so a change to either
 * wording must be made with it in mind.
 */
#include "download/core/StatusText.h"

#include <algorithm>

#include "base/SizeText.h"
#include "base/TimeText.h"

namespace kalvora {
namespace {

constexpr std::string_view kQueued = "В очереди";
constexpr std::string_view kPaused = "Пауза: ";
constexpr std::string_view kFinished = "Готово: ";
constexpr std::string_view kFailed = "Ошибка: ";

}  // namespace

std::string ProgressText(int32_t fullSize, int32_t nowSize) {
  if (fullSize == 0) return "--% " + MegabytesText(nowSize) + " MB";
  // Worked out in double, since nowSize * 100 could overflow int32_t. With 50000 of 200000 bytes
  // this is 50000 / 2000 = 25.
  const double percent = static_cast<double>(nowSize) / (static_cast<double>(fullSize) / 100.0);
  return std::to_string(RoundHalfEven(percent)) + "% " + MegabytesText(fullSize) + " MB";
}

std::string DownloadStatusText(int32_t fullSize, int32_t nowSize, int32_t speed,
                               std::optional<int64_t> secondsLeft) {
  std::string text = ProgressText(fullSize, nowSize) + " " + std::to_string(speed) + " Kb/s";
  if (secondsLeft) text += ", " + SecToTime(*secondsLeft);
  return text;
}

int32_t AverageSpeed(int32_t nowSize, uint32_t elapsedMs, int32_t previous) {
  // Whole seconds only: 1048576 bytes in 2500 ms count as 1024 / 2 = 512. Below one second the
  // previous speed stands, which also avoids dividing by zero.
  const uint32_t seconds = elapsedMs / 1000;
  if (seconds < 1) return previous;
  return static_cast<int32_t>((nowSize / 1024) / static_cast<int64_t>(seconds));
}

std::string QueuedStatusText() { return std::string(kQueued); }

std::string PausedStatusText(int32_t fullSize, int32_t nowSize) {
  return std::string(kPaused) + ProgressText(fullSize, nowSize);
}

std::string FinishedStatusText(int64_t bytes) {
  return std::string(kFinished) + MegabytesText(bytes) + " MB";
}

std::string FailureStatusText(const std::string& reason) { return std::string(kFailed) + reason; }

std::optional<int> StatusPercent(std::string_view text) {
  if (text.starts_with(kFinished)) return 100;
  if (text.starts_with(kPaused)) text.remove_prefix(kPaused.size());
  int percent = 0;
  size_t digits = 0;
  // Never more than 100 % is shown; four digits are already past it.
  while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9') {
    percent = percent * 10 + (text[digits] - '0');
    ++digits;
  }
  // "45% " gives 45, while "--% ", the queued text and a failure text have no leading digit and
  // give nullopt.
  if (digits == 0 || digits == text.size() || text[digits] != '%') return std::nullopt;
  return std::min(percent, 100);
}

}  // namespace kalvora
