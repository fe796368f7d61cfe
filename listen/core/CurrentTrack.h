#pragma once
// Finding the current track in a result list that may have been replaced
// since it started.
#include <string>

#include "base/Music.h"

namespace kalvora {

// The row holding the track at `url`: `oldRow` when it still does, else the
// first such row among the `musicCount` filled ones, else -1 (the track is
// not in this list, or none was started).
int CurrentTrackRow(const TMusicTable& table, int musicCount, int oldRow, const std::string& url);

}  // namespace kalvora
