#pragma once
// Byte counts as the texts rows and lists show them.
#include <cstdint>
#include <string>

namespace kalvora {

// Bytes as MiB with exactly two decimals, a half rounded up, no grouping and
// a point whatever the locale: "3.34". A negative count that rounds to zero
// shows no sign.
std::string MegabytesText(int64_t bytes);

// What a result row shows in its size and bitrate cells while these are not
// known: before the probe has answered, and after a probe that learnt none.
inline constexpr const char* kUnknownSizeText = "-.-- MB";
inline constexpr const char* kUnknownBitrateText = "--- Kb/s";

}  // namespace kalvora
