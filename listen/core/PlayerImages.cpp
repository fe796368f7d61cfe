/*
 * Maps player state to image numbers, keeping no state.
 */
#include "listen/core/PlayerImages.h"

namespace kalvora {

int PlayButtonImage(const PlayButtonSituation& s, bool pointerOver) {
  const bool pause = s.hasCurrent && s.playing == s.selectedIsCurrent;
  return (pause ? 2 : 0) + (pointerOver ? 1 : 0);
}

// Positions below 0 count as muted, those above 100 as three waves.
int VolumeButtonImage(int position) {
  if (position <= 0) return 0;
  if (position < 30) return 1;
  if (position < 60) return 2;
  return 3;
}

}  // namespace kalvora
