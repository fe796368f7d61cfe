#pragma once
// The update window's progress texts and the rule of when they refresh.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Translatable.h"

namespace kalvora {

// Received out of total as "45.5%", one digit after `decimalSeparator`
// (the user's locale gives it); a total of zero or less gives "0.0%".
std::string PercentText(int64_t received, int64_t total, std::string_view decimalSeparator);

// The words before the times, which the window translates.
inline constexpr char kElapsedWords[] =
    QT_TRANSLATE_NOOP("kalvora::UpdateProgress", "Прошло времени: ");
inline constexpr char kRemainingWords[] =
    QT_TRANSLATE_NOOP("kalvora::UpdateProgress", "Осталось времени: ");
std::string ElapsedText(int64_t seconds);    // kElapsedWords + m:ss
std::string RemainingText(int64_t seconds);  // kRemainingWords + m:ss

// What one refresh of the window shows.
struct ProgressView {
  int64_t received = 0;
  std::string percent;
  std::string elapsed;
  std::string remaining;
};

// The download's counters. Times are milliseconds of a steady clock.
class UpdateProgress {
 public:
  void Start(int64_t nowMs);
  // The body begins with this many bytes announced (none: 0).
  void Begin(int64_t total) { total_ = total; }

  // A block arrived, `received` bytes of the body so far. Gives the texts
  // to show when 100 ms have passed since the last refresh; the caller then
  // reports the time after showing them through Refreshed.
  std::optional<ProgressView> Work(int64_t received, int64_t nowMs,
                                   std::string_view decimalSeparator) const;
  void Refreshed(int64_t nowMs) { lastMs_ = nowMs; }

  // The only sign of a finished download: every announced byte is in.
  bool Complete(int64_t received) const { return received == total_; }

 private:
  int64_t total_ = 0;
  int64_t startMs_ = 0;
  int64_t lastMs_ = 0;
};

}  // namespace kalvora
