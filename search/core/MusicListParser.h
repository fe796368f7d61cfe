#pragma once
// Reads one page of the service's audio search into the track table.
#include <cstdint>
#include <string>
#include <vector>

#include "base/ProgramState.h"

namespace kalvora {

// Marker texts of the result page.
inline constexpr char kTrackMarker[] = "<img class=\"playimg\" onclick=\"return operate(";
inline constexpr char kTrackEndMarker[] = ");\" id=\"imgbutton\"";
inline constexpr char kTotalMarker[] = "Аудиозаписи (";

// True when one of the slots taken so far in this search has `length`.
bool isLengthExists(const ProgramState& state, int32_t length);

// Appends the tracks of `lines` (the page decoded to UTF-8, one entry a line)
// to state.MusicTable from slot state.MusicCount on, and takes the total the
// page announces into state.TotalMusicCount. With `killByLength` (the
// `length` setting) a track whose duration a track of this search already has
// is dropped. Each track's file URL is built on FileHostFor(fileHostPattern,
// its server number).
//
// The total is read from a line where the total marker is followed by digits
// and ")"; any other line holding the marker is an ordinary line. A total
// beyond 32 bits counts as the largest 32-bit value. A non-numeric duration
// raises EConvertError; a track marker in one of the last three lines raises
// EStringListError (that slot's Length is set by then, MusicCount is not).
// Once all slots are taken, further tracks of the search are ignored; totals
// are still read.
// "Pars" is the given name's spelling (ARCHITECTURE.md, "Given names").
void ParsMusicList(const std::vector<std::string>& lines, ProgramState& state, bool killByLength,
                   const std::string& fileHostPattern);

}  // namespace kalvora
