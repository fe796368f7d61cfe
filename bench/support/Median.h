#pragma once
// The middle of a set of timings: what a benchmark on a shared, noisy
// machine compares, since one slow round says little.
#include <vector>

namespace kalvora::bench {

// The middle value (the upper one of an even count); 0 for none.
double Median(std::vector<double> values);

}  // namespace kalvora::bench
