/*
 * Formats second counts and rounds doubles to whole numbers.
 */
#include "base/TimeText.h"

#include <cmath>
#include <cstdio>

namespace kalvora {

std::string SecToTime(int64_t seconds) {
  const bool negative = seconds < 0;
  // Adding 1 before negating keeps the lowest int64_t from overflowing: -1 becomes 0, then 1.
  const uint64_t abs =
      negative ? static_cast<uint64_t>(-(seconds + 1)) + 1 : static_cast<uint64_t>(seconds);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s%llu:%02llu", negative ? "-" : "",
                static_cast<unsigned long long>(abs / 60),
                static_cast<unsigned long long>(abs % 60));
  return buffer;
}

// Relies on the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int64_t RoundHalfEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

}  // namespace kalvora
