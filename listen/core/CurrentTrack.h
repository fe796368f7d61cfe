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

// The tracks a person can reach: the rows the list shows that the table
// holds too. A search empties the list before the table and fills the table
// page by page before the list, so either may hold more.
inline int ShownTrackCount(int musicCount, int listRows) {
  return musicCount < listRows ? musicCount : listRows;
}

}  // namespace kalvora
