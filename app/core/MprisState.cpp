/*
 * Translates a snapshot of the player into the values the desktop's media controls show, and
 * translates their requests back into the player's units. A caller builds the properties for the
 * new state, compares them with those it built before, and gets the names of what changed. The
 * functions keep no state of their own, so the caller has to hold on to the earlier properties.
 */
#include "app/core/MprisState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/TrackName.h"

namespace kalvora {

MprisProperties MprisPropertiesFor(const PlayerSnapshot& player, std::string_view appPath) {
  MprisProperties p;
  switch (player.activity) {
    case PlayerActivity::Playing:
      p.playbackStatus = "Playing";
      break;
    case PlayerActivity::Paused:
      p.playbackStatus = "Paused";
      break;
    case PlayerActivity::Stopped:
      p.playbackStatus = "Stopped";
      break;
  }
  const bool hasTrack = !player.url.empty();
  // Set even without a track, when the empty address gives the reserved "no track" path; the other
  // metadata then keeps its defaults.
  p.metadata.trackId = MprisTrackId(appPath, player.url);
  if (hasTrack) {
    const TrackNameParts name = SplitTrackName(player.title);
    p.metadata.artist = name.artist;
    p.metadata.title = name.title;
    p.metadata.url = player.url;
    if (player.lengthSeconds > 0)
      p.metadata.lengthMicroseconds = std::llround(player.lengthSeconds * 1e6);
  }
  p.volume = MprisVolume(player.volume);
  // The play button toggles the current track when it is still listed, and
  // otherwise starts the selected row; pausing needs the former.
  const bool listed = hasTrack && player.currentRow >= 0;
  p.canPlay = listed || player.selectedRow >= 0;
  p.canPause = listed && player.activity == PlayerActivity::Playing;
  // Previous and next step from the selected row (from none, next is the
  // first row).
  p.canGoNext = player.selectedRow + 1 < player.rowCount;
  // With row 0 selected, or none, the row before is negative and the flag stays off. The upper
  // bound matters when the selection lies past the end: row 5 of 3 rows gives 4, which is not a
  // row.
  p.canGoPrevious = player.selectedRow - 1 >= 0 && player.selectedRow - 1 < player.rowCount;
  p.canSeek = hasTrack && player.lengthSeconds > 0;
  return p;
}

std::vector<std::string> ChangedMprisProperties(const MprisProperties& before,
                                                const MprisProperties& after) {
  std::vector<std::string> names;
  if (before.playbackStatus != after.playbackStatus) names.emplace_back("PlaybackStatus");
  // The metadata is compared and named as a whole, so a new length alone reports it. A member
  // added to MprisProperties needs a line of its own here, or its changes go unnoticed.
  if (before.metadata != after.metadata) names.emplace_back("Metadata");
  if (before.volume != after.volume) names.emplace_back("Volume");
  if (before.canPlay != after.canPlay) names.emplace_back("CanPlay");
  if (before.canPause != after.canPause) names.emplace_back("CanPause");
  if (before.canGoNext != after.canGoNext) names.emplace_back("CanGoNext");
  if (before.canGoPrevious != after.canGoPrevious) names.emplace_back("CanGoPrevious");
  if (before.canSeek != after.canSeek) names.emplace_back("CanSeek");
  return names;
}

std::string MprisTrackId(std::string_view appPath, std::string_view url) {
  if (url.empty()) return kMprisNoTrack;
  // FNV-1a: short, stable across runs, and made only of path-safe digits.
  uint64_t hash = 14695981039346656037ull;
  for (const char c : url) {
    // Plain char may be signed; without the cast a byte above 127 would be sign-extended and flip
    // the upper bits too, giving other ids on other platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  // Sixteen hex digits, padded with zeros, and the closing NUL.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(appPath) + "/track/t" + digits;
}

std::string AppObjectPath(std::string_view appId) {
  std::string path = "/";
  for (const char c : appId) path += c == '.' ? '/' : c;
  return path;
}

int VolumeTrackBarPosition(double volume) {
  if (!(volume > 0)) return 0;  // NaN too
  // Rounded, not cut: 0.29 * 100 comes out just below 29, and cutting it would turn position 29
  // into 28 on the way back.
  return static_cast<int>(std::lround(std::min(volume, 1.0) * 100));
}

double MprisVolume(int trackBarPosition) { return std::clamp(trackBarPosition, 0, 100) / 100.0; }

int64_t MprisSeekTarget(int64_t position, int64_t offset, int64_t length) {
  // Written so that no sum can overflow, whatever the offset a caller sends.
  length = std::max<int64_t>(length, 0);
  // The length is made non-negative first because std::clamp needs its lower bound not above its
  // upper one. From here on length - position lies between 0 and length.
  position = std::clamp<int64_t>(position, 0, length);
  // At 150 of 200, an offset of 100 exceeds the 50 left and gives 200.
  if (offset >= 0) return offset > length - position ? length : position + offset;
  // A position of 0 or more plus a negative offset cannot leave the 64-bit range; 30 - 50 gives 0.
  return std::max<int64_t>(position + offset, 0);
}

}  // namespace kalvora
