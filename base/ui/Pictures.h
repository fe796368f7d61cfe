#pragma once
// The program's pictures, painted in code: image lists, button glyphs and
// the about picture.
#include <QIcon>
#include <QPixmap>

namespace kalvora {

// GeneralImage, 16 x 16: 0 name column, 1 duration column, 2 track row,
// 3 size column, 4 bitrate column, 5 current-track row, 8 status column,
// 9 download row; the rest are spare.
QPixmap GeneralImage(int index);
// PlayBtnImage, 48 x 48: 0 play, 1 play highlighted, 2 pause, 3 pause highlighted.
QPixmap PlayBtnImage(int index);
// VolumeImage, 22 x 22: 0 muted, 1 to 3 waves.
QPixmap VolumeImage(int index);

enum class Glyph { Search, Settings, About, Folder, Previous, Next };
QPixmap ButtonGlyph(Glyph glyph, int size);

QPixmap AboutPicture(const QSize& size);

}  // namespace kalvora
