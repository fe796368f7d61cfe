/*
 * Finds a track by its URL, trying the remembered row before scanning, so an earlier duplicate of
 * the same URL does not take its place.
 */
#include "listen/core/CurrentTrack.h"

#include <algorithm>

namespace kalvora {

int CurrentTrackRow(const TMusicTable& table, int musicCount, int oldRow, const std::string& url) {
  if (url.empty()) return -1;
  const int count = std::clamp(musicCount, 0, kMusicTableSlots);
  if (oldRow >= 0 && oldRow < count && table[static_cast<size_t>(oldRow)].Url == url) return oldRow;
  for (int row = 0; row < count; ++row) {
    if (table[static_cast<size_t>(row)].Url == url) return row;
  }
  return -1;
}

}  // namespace kalvora
