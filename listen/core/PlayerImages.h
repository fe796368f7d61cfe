#pragma once
// Which picture the play and volume buttons show.

namespace kalvora {

// Play button images: 0 play, 1 play highlighted, 2 pause, 3 pause
// highlighted. With no track started the button shows play; otherwise it
// shows pause when "playing" and "the selected row is the current track"
// agree (playing it, or stopped on another row), play when they differ.
struct PlayButtonSituation {
  bool hasCurrent = false;         // a track has been started
  bool playing = false;            // the current stream is playing now
  bool selectedIsCurrent = false;  // the selected row holds the current track
};
int PlayButtonImage(const PlayButtonSituation& situation, bool pointerOver);

// Volume button images: 0 muted, 1 to 3 waves, by the track bar's position
// 0..100. Every position has an image: 1..29 one wave, 30..59 two, 60..100
// three, so the picture never lags behind the position.
int VolumeButtonImage(int position);

}  // namespace kalvora
