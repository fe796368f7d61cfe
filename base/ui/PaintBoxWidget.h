#pragma once
#include <QPainter>
#include <QWidget>
#include <functional>

namespace kalvora {

// A plain surface whose paint event is handed to a function.
class PaintBoxWidget : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void(QPainter&)> onPaint;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (onPaint) onPaint(painter);
  }
};

}  // namespace kalvora
