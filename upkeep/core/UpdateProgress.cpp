#include "upkeep/core/UpdateProgress.h"

#include <charconv>

#include "base/TimeText.h"

namespace kalvora {
namespace {

constexpr int64_t kRefreshMs = 100;

}  // namespace

std::string PercentText(int64_t received, int64_t total, std::string_view decimalSeparator) {
  if (total <= 0) return "0.0%";
  const double percent = static_cast<double>(received) * 100.0 / static_cast<double>(total);
  char buffer[64];
  // to_chars writes a point whatever the locale, so the separator is swapped in afterwards: 1 of 3
  // with "," gives "33,3%".
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::fixed, 1);
  std::string text(buffer, result.ptr);
  if (const auto point = text.find('.'); point != std::string::npos)
    text.replace(point, 1, decimalSeparator);
  return text + "%";
}

std::string ElapsedText(int64_t seconds) { return kElapsedWords + SecToTime(seconds); }

std::string RemainingText(int64_t seconds) { return kRemainingWords + SecToTime(seconds); }

void UpdateProgress::Start(int64_t nowMs) {
  startMs_ = nowMs;
  lastMs_ = nowMs;
  total_ = 0;
}

std::optional<ProgressView> UpdateProgress::Work(int64_t received, int64_t nowMs,
                                                 std::string_view decimalSeparator) const {
  if (nowMs - lastMs_ < kRefreshMs) return std::nullopt;
  // Whole-number arithmetic: 3000000 of 12000000 bytes after 2500 ms give 2 s, 1500000 bytes a
  // second and 6 s left. During the first second the speed, and so the remaining time, is 0.
  const int64_t elapsed = (nowMs - startMs_) / 1000;
  const int64_t speed = elapsed > 0 ? received / elapsed : 0;
  const int64_t remaining = speed > 0 ? (total_ - received) / speed : 0;
  return ProgressView{received, PercentText(received, total_, decimalSeparator),
                      ElapsedText(elapsed), RemainingText(remaining)};
}

}  // namespace kalvora
