#pragma once
// Whether the desktop's palette is a dark one: light text on a dark
// window. Pictures and colours chosen for a light palette vanish on it, so
// those who paint take theirs from the palette there.
#include <QPalette>

namespace kalvora {

inline bool IsDarkPalette(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() <
         palette.color(QPalette::WindowText).lightness();
}

}  // namespace kalvora
