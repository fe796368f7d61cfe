#pragma once
// Puts a widget's changing picture on the screen. Redrawn 40 times a second
// through Qt's repaint, a picture of the spectrum's size cost about twice
// the processor time of putting its changed rows straight into the window
// on X11 (1.6 against 0.9 % of a core): each repaint begins a painter on the
// window's back buffer, waits a round trip for the X server to finish
// reading the shared picture, and sends it. Here the rows go to the X
// server in one request (from memory shared with it where it can), and into
// the window's back buffer as well, so that whatever Qt later shows from it
// (the window uncovered or restored) is the picture as it stands. Where
// that path is not open (another window system, a scaled screen, a display
// whose pixels are not 8-bit RGB in 32 bits) the widget repaints as usual.
#include <xcb/xcb.h>

#include <QRect>
#include <cstdint>
#include <memory>

#include "base/ui/XSharedMemory.h"

class QImage;
class QWidget;

namespace kalvora {

class ScreenPicture {
 public:
  // `widget` paints the same picture at its top left in its paint event.
  explicit ScreenPicture(QWidget* widget);
  ~ScreenPicture();
  ScreenPicture(const ScreenPicture&) = delete;
  ScreenPicture& operator=(const ScreenPicture&) = delete;

  // Shows the part `changed` of `picture`, which has the widget's size.
  void Show(const QImage& picture, const QRect& changed);
  // Whether pictures go straight to the X server: decided at the first
  // Show while the window is on the screen.
  bool Direct() const { return path_ == Path::Direct; }
  // Whether they go from memory shared with the server.
  bool Shared() const { return shared_ && shared_->Open(); }

 private:
  enum class Path { Undecided, Direct, Repaint };
  Path Decide(size_t pictureBytes);
  bool Put(const QImage& picture, const QRect& rows);

  QWidget* widget_;
  Path path_ = Path::Undecided;
  // Qt's connection, once the direct path is taken.
  xcb_connection_t* connection_ = nullptr;
  uint32_t gc_ = 0;
  uint8_t depth_ = 0;
  std::unique_ptr<XSharedMemory> shared_;
};

}  // namespace kalvora
