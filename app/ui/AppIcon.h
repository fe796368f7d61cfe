#pragma once
// The program's icon, the same picture the launcher shows.
#include <QIcon>

namespace kalvora {

// From the desktop's icon theme where it is installed there; else from the
// PNGs in share/icons/hicolor beside the program's bin/ folder (an install
// prefix, or the build tree, which is laid out the same way).
QIcon AppIcon();

}  // namespace kalvora
