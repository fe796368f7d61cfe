#include "download/core/StatusText.h"

#include "base/SizeText.h"
#include "base/TimeText.h"

namespace kalvora {

std::string ProgressText(int32_t fullSize, int32_t nowSize) {
  if (fullSize == 0) return "--% " + MegabytesText(nowSize) + " MB";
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
  const uint32_t seconds = elapsedMs / 1000;
  if (seconds < 1) return previous;
  return static_cast<int32_t>((nowSize / 1024) / static_cast<int64_t>(seconds));
}

std::string QueuedStatusText() { return "В очереди"; }

std::string PausedStatusText(int32_t fullSize, int32_t nowSize) {
  return "Пауза: " + ProgressText(fullSize, nowSize);
}

std::string FinishedStatusText(int64_t bytes) { return "Готово: " + MegabytesText(bytes) + " MB"; }

std::string FailureStatusText(const std::string& reason) { return "Ошибка: " + reason; }

}  // namespace kalvora
