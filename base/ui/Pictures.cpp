/*
 * Paints the program's icons and the about picture onto pixmaps with QPainter. The small helpers
 * draw single glyphs in a 16-unit square, and the functions outside the unnamed namespace pick a
 * drawing by index or glyph. Colours that depend on the palette are read while drawing, so a
 * finished pixmap keeps the look of the palette in force then. GeneralImage shares its results
 * through QPixmapCache; the others paint anew at each call.
 */
#include "base/ui/Pictures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPolygonF>

#include "base/Version.h"
#include "base/ui/Palette.h"

namespace kalvora {
namespace {

const QColor kBlue(0x2f, 0x6f, 0xc4);
const QColor kOrange(0xf0, 0x8a, 0x1c);
const QColor kGreen(0x2e, 0xa0, 0x43);
const QColor kDark(0x33, 0x3d, 0x4a);

bool DarkPalette() { return IsDarkPalette(QGuiApplication::palette()); }

// The glyphs' ink: a dark slate on a light palette; on a dark one the
// palette's own button text, which it keeps readable against its buttons.
QColor Ink() {
  return DarkPalette() ? QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText)
                       : kDark;
}

// Where a glyph shows what is behind it through a hole: white on a light
// palette, the button itself (nothing drawn) on a dark one.
void Hole(QPainter& p) {
  // Clear mode erases what is under the next shape whatever the brush's colour; black only makes
  // the shape filled. The mode stays set on the painter, so anything drawn after the hole would
  // erase as well: call this just before the last shape.
  if (DarkPalette()) {
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setBrush(Qt::black);
  } else {
    p.setBrush(Qt::white);
  }
}

// A new QPixmap holds undefined pixels, so it has to be filled before a glyph is painted over part
// of it.
QPixmap Blank(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// One shape serves three general images, told apart by colour alone: ink for 0, blue for 2, orange
// for 5.
void Note(QPainter& p, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QRectF(2.5, 10, 5.5, 4.5));
  p.drawEllipse(QRectF(9, 8.5, 5.5, 4.5));
  p.drawRect(QRectF(6.6, 2.5, 1.4, 10));
  p.drawRect(QRectF(13.1, 1.5, 1.4, 9.5));
  p.drawPolygon(
      QPolygonF({QPointF(6.6, 2.5), QPointF(14.5, 1.0), QPointF(14.5, 3.6), QPointF(6.6, 5.1)}));
}

void Clock(QPainter& p) {
  p.setPen(QPen(Ink(), 1.3));
  p.setBrush(DarkPalette() ? QGuiApplication::palette().color(QPalette::Base) : Qt::white);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.drawLine(QPointF(8, 8), QPointF(8, 4));
  p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void Disk(QPainter& p) {
  p.setPen(QPen(Ink(), 1));
  p.setBrush(QColor(0xd8, 0xe2, 0xee));
  p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
  p.setBrush(Ink());
  p.drawRect(QRectF(5, 2.5, 6, 4));
}

void Meter(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  // Top and height change together, so the bars share a bottom edge: the first starts at 13 and is
  // 1.5 high, the last starts at 4 and is 10.5 high, and both end at 14.5.
  for (int i = 0; i < 4; ++i) p.drawRect(QRectF(2 + i * 3.3, 13 - i * 3, 2.3, 1.5 + i * 3));
}

void Arrow(QPainter& p, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRect(QRectF(6, 1.5, 4, 7));
  p.drawPolygon(QPolygonF({QPointF(2, 8), QPointF(14, 8), QPointF(8, 14.5)}));
}

void Info(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(7, 7, 2, 5));
  p.drawEllipse(QRectF(7, 3.8, 2, 2));
}

QPixmap DrawGeneralImage(int index) {
  QPixmap pixmap = Blank(16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (index) {
    case 0:
      Note(p, Ink());
      break;
    case 1:
      Clock(p);
      break;
    case 2:
      Note(p, kBlue);
      break;
    case 3:
      Disk(p);
      break;
    case 4:
      Meter(p);
      break;
    case 5:
      Note(p, kOrange);
      break;
    case 8:
      Info(p);
      break;
    case 9:
      Arrow(p, kGreen);
      break;
    // An index without a drawing gives a transparent 16 x 16 pixmap, not a null one.
    default:
      break;
  }
  return pixmap;
}

}  // namespace

QPixmap GeneralImage(int index) {
  // A page puts a hundred rows into the list at once, each with one of these:
  // each picture is drawn once and then shared (drawing one takes about a
  // quarter of a millisecond, a page's worth a whole frame and more).
  const QString key = QStringLiteral("kalvora-general-%1-%2").arg(index).arg(DarkPalette() ? 1 : 0);
  QPixmap cached;
  if (QPixmapCache::find(key, &cached)) return cached;
  QPixmap pixmap = DrawGeneralImage(index);
  // The cache may drop a pixmap at any time to stay within its limit; the next find then misses
  // and the picture is simply drawn again.
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

QPixmap PlayBtnImage(int index) {
  QPixmap pixmap = Blank(48);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const bool highlighted = index == 1 || index == 3;
  QLinearGradient face(0, 4, 0, 44);
  face.setColorAt(0, highlighted ? QColor(0x7c, 0xb8, 0xff) : QColor(0x5a, 0x96, 0xe0));
  face.setColorAt(1, highlighted ? QColor(0x2a, 0x6c, 0xd0) : QColor(0x1d, 0x4f, 0x9c));
  p.setPen(QPen(QColor(0x12, 0x33, 0x66), 1.5));
  p.setBrush(face);
  p.drawEllipse(QRectF(3, 3, 42, 42));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  if (index <= 1) {
    // The triangle is placed by its centroid, not its edges: (19 + 19 + 35) / 3 is about 24.3,
    // close to the circle's centre at 24.
    p.drawPolygon(QPolygonF({QPointF(19, 14), QPointF(35, 24), QPointF(19, 34)}));
  } else {
    p.drawRoundedRect(QRectF(16, 14, 6, 20), 1.5, 1.5);
    p.drawRoundedRect(QRectF(26, 14, 6, 20), 1.5, 1.5);
  }
  return pixmap;
}

QPixmap VolumeImage(int index) {
  QPixmap pixmap = Blank(22);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Ink());
  p.drawPolygon(QPolygonF({QPointF(2, 8), QPointF(6, 8), QPointF(11, 3.5), QPointF(11, 18.5),
                           QPointF(6, 14), QPointF(2, 14)}));
  p.setBrush(Qt::NoBrush);
  if (index == 0) {
    p.setPen(QPen(QColor(0xd0, 0x20, 0x20), 2));
    p.drawLine(QPointF(13.5, 7.5), QPointF(20, 14.5));
    p.drawLine(QPointF(20, 7.5), QPointF(13.5, 14.5));
    return pixmap;
  }
  p.setPen(QPen(Ink(), 1.5));
  // Radii are 5.1, 7.7 and 10.3 around the point (11, 11), so the third wave reaches x = 21.3 in a
  // picture 22 wide. An index above 3 still gives three waves.
  for (int wave = 1; wave <= index && wave <= 3; ++wave) {
    const double r = 2.5 + wave * 2.6;
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: starting at -45
    // and spanning 90 opens the wave to the right.
    p.drawArc(QRectF(11 - r, 11 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
  }
  return pixmap;
}

QPixmap ButtonGlyph(Glyph glyph, int size) {
  QPixmap pixmap = Blank(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The glyphs below are laid out in a 24-unit square. The scale applies to pen widths too: at
  // size 48 the 2.2 pen comes out 4.4 pixels wide. Dividing by 24.0 keeps the fraction;
  // whole-number division would make every size under 24 scale to zero.
  p.scale(size / 24.0, size / 24.0);
  switch (glyph) {
    case Glyph::Search:
      p.setPen(QPen(Ink(), 2.2));
      p.drawEllipse(QRectF(4, 4, 11, 11));
      p.drawLine(QPointF(13.5, 13.5), QPointF(20, 20));
      break;
    case Glyph::Settings: {
      p.setPen(Qt::NoPen);
      p.setBrush(Ink());
      // Eight teeth, 45 degrees apart, each drawn pointing up from a origin moved to the centre.
      // Save and restore keep the turns from adding up. A tooth runs from 10 to 5 units off the
      // centre, and the disc of radius 7 drawn next covers its inner end.
      for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(12, 12);
        p.rotate(i * 45);
        p.drawRect(QRectF(-1.6, -10, 3.2, 5));
        p.restore();
      }
      p.drawEllipse(QRectF(5, 5, 14, 14));
      Hole(p);
      p.drawEllipse(QRectF(9, 9, 6, 6));
      break;
    }
    case Glyph::About:
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      p.drawEllipse(QRectF(2, 2, 20, 20));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(10.5, 10, 3, 8));
      p.drawEllipse(QRectF(10.3, 5, 3.4, 3.4));
      break;
    case Glyph::Folder:
      p.setPen(QPen(QColor(0x9a, 0x6b, 0x10), 1));
      p.setBrush(QColor(0xf2, 0xc1, 0x4e));
      p.drawRoundedRect(QRectF(2, 5, 9, 4), 1, 1);
      p.drawRoundedRect(QRectF(2, 7, 20, 13), 1.5, 1.5);
      break;
    case Glyph::Previous:
    case Glyph::Next: {
      // Previous is Next mirrored: the two calls together map x to 24 - x, so the tip at 20 lands
      // on 4.
      if (glyph == Glyph::Previous) {
        p.translate(24, 0);
        p.scale(-1, 1);
      }
      p.setPen(Qt::NoPen);
      p.setBrush(Ink());
      p.drawPolygon(QPolygonF({QPointF(5, 6), QPointF(13, 12), QPointF(5, 18)}));
      p.drawPolygon(QPolygonF({QPointF(12, 6), QPointF(20, 12), QPointF(12, 18)}));
      break;
    }
  }
  return pixmap;
}

QPixmap AboutPicture(const QSize& size) {
  // No transparent fill is needed here, since the gradient covers the whole pixmap before anything
  // else is drawn.
  QPixmap pixmap(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(0x1b, 0x3a, 0x6b));
  sky.setColorAt(1, QColor(0x4f, 0x8f, 0xd8));
  p.fillRect(pixmap.rect(), sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 40));
  // Five circles from left to right, their centres at 0.15 to 0.87 of the width, their radii
  // shrinking from 40 to 20.
  for (int i = 0; i < 5; ++i)
    p.drawEllipse(QPointF(size.width() * (0.15 + i * 0.18), size.height() * 0.75), 40.0 - i * 5,
                  40.0 - i * 5);
  p.setPen(Qt::white);
  QFont title(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
  p.setFont(title);
  p.drawText(QRect(0, 40, size.width(), 60), Qt::AlignHCenter, QStringLiteral("Kalvora"));
  QFont small(QStringLiteral("DejaVu Sans"), 10);
  p.setFont(small);
  p.drawText(
      QRect(0, 105, size.width(), 24), Qt::AlignHCenter,
      QCoreApplication::translate("kalvora::TAboutForm", "версия ") + QLatin1String(kVersionText));
  // Measured from the bottom edge, unlike the title and version above: the block begins 90 pixels
  // up and is 70 high, which leaves 20 below it at any height.
  p.drawText(QRect(20, size.height() - 90, size.width() - 40, 70),
             Qt::AlignHCenter | Qt::TextWordWrap,
             QCoreApplication::translate(
                 "kalvora::TAboutForm",
                 "Поиск, прослушивание и загрузка музыки.\nЩёлкните по картинке, чтобы закрыть."));
  return pixmap;
}

}  // namespace kalvora
