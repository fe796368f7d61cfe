/*
 * Sorts its own copy of the timings, leaving the caller's order alone.
 */
#include "bench/support/Median.h"

#include <algorithm>

namespace kalvora::bench {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace kalvora::bench
