#pragma once
// The seek bar. A new position repaints only the strip the handle moved
// across (the style fills the groove up to the handle), and nothing while the
// handle stays on the same pixels. A playing track moves the position ten
// times a second; repainting the whole 718-pixel bar each time, with the
// window's background and the web link's edge beneath it, cost about a
// seventh of the window thread's time while playing.
#include <QRect>
#include <QSlider>

namespace kalvora {

class SeekBar : public QSlider {
 public:
  using QSlider::QSlider;

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect HandleRect() const;

  // Where the handle is on screen, or will be once the pending repaint is done.
  QRect shown_;
};

}  // namespace kalvora
