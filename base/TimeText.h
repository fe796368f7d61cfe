#pragma once
#include <cstdint>
#include <string>

namespace kalvora {

// Whole seconds as "m:ss": minutes without an hours part, seconds with two
// digits. A negative count (a stream that could not be opened reports -1 s)
// is written with a leading minus over its absolute value: -1 gives "-0:01".
std::string SecToTime(int64_t seconds);

// Rounds to the nearest whole number, an exact half going to the even one.
int64_t RoundHalfEven(double value);

}  // namespace kalvora
