#pragma once
// The machine's load, printed beside every figure: these machines are
// shared, and a loaded one stretches every wall-clock time.
#include <string>

namespace kalvora::bench {

// The 1, 5 and 15 minute load averages, "1.02 0.87 0.55"; empty when the
// system does not say.
std::string LoadAverage();

}  // namespace kalvora::bench
