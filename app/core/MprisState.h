#pragma once
// What the desktop's media controls (MPRIS 2) are told for a state of the
// player, and the small conversions between their units and the player's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalvora {

enum class PlayerActivity { Stopped, Playing, Paused };

// The player as the media controls see it.
struct PlayerSnapshot {
  // The address and name of the track last started; empty before the first.
  std::string url;
  std::string title;
  PlayerActivity activity = PlayerActivity::Stopped;
  // The stream's length; 0 or less while unknown.
  double lengthSeconds = 0;
  // The row holding the current track (-1 when the list no longer holds it),
  // the selected row (-1 for none) and the number of rows.
  int currentRow = -1;
  int selectedRow = -1;
  int rowCount = 0;
  // VolumeTrackBar's position, 0 to 100.
  int volume = 100;
};

struct MprisTrack {
  std::string trackId;  // a D-Bus object path
  // The track's name split as its tag is: the artist (empty for a name
  // without " - ", and then not sent) and the title.
  std::string artist;
  std::string title;
  int64_t lengthMicroseconds = 0;  // 0: unknown, left out
  std::string url;
  bool operator==(const MprisTrack&) const = default;
};

struct MprisProperties {
  std::string playbackStatus;
  MprisTrack metadata;
  double volume = 1.0;
  bool canPlay = false;
  bool canPause = false;
  bool canGoNext = false;
  bool canGoPrevious = false;
  bool canSeek = false;
  bool operator==(const MprisProperties&) const = default;
};

// The object path MPRIS reserves for "no track".
inline constexpr char kMprisNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The play, previous and next buttons act on the selected row and the
// current track; the flags say when each of them would do something. Track
// ids are paths under `appPath`.
MprisProperties MprisPropertiesFor(const PlayerSnapshot& player, std::string_view appPath);

// The names of the player interface's properties that differ between two
// states, in a fixed order.
std::vector<std::string> ChangedMprisProperties(const MprisProperties& before,
                                                const MprisProperties& after);

// A track's id: the same address gives the same path under `appPath`
// (e.g. "/io/github/kalvora/Kalvora"); no address gives kMprisNoTrack.
std::string MprisTrackId(std::string_view appPath, std::string_view url);

// "io.github.kalvora.Kalvora" -> "/io/github/kalvora/Kalvora".
std::string AppObjectPath(std::string_view appId);

// A volume of 0.0 to 1.0 (anything outside is clamped) as a track bar
// position of 0 to 100, and back.
int VolumeTrackBarPosition(double volume);
double MprisVolume(int trackBarPosition);

// Where a relative seek lands: the position moved by `offset`, kept within
// the track.
int64_t MprisSeekTarget(int64_t position, int64_t offset, int64_t length);

}  // namespace kalvora
