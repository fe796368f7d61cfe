#pragma once
// Size and bitrate of a found track: the estimate from the file size and the
// duration, and the texts the result list shows for them.
#include <array>
#include <cstdint>
#include <string>

namespace kalvora {

// The bitrates (kbit/s) an estimate is snapped to, ascending.
inline constexpr std::array<int32_t, 17> kBitrateTable = {18, 20,  24,  32,  40,  48,  56,  64, 80,
                                                          96, 112, 128, 160, 192, 224, 256, 320};

// The table entry nearest to `value`; a tie goes to the lower entry, values
// below the table give its first entry and values above it its last.
int32_t RoundBitrate(double value);

// The snapped bitrate of a file of `size` bytes lasting `length` seconds,
// counted in whole KiB and 1024-bit kilobits; 0 (not known) for a size the
// probe could not learn or a track without a positive length: either would
// show as real data, 18 Kb/s for a failed probe, rather than as nothing.
int32_t GetMusicBitrate(int32_t size, int32_t length);

// "3.34 MB": mebibytes with two decimals, halves rounded up, "." as the
// separator whatever the locale; the placeholder for a size of 0, which is
// what a failed probe gives.
std::string parsMusicSize(int32_t size);

// "128 Kb/s"; the placeholder for a bitrate of 0 (not known).
std::string parsMusicBitrate(int32_t bitrate);

}  // namespace kalvora
