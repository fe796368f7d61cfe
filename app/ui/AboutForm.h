/*
 * Declares a dialog that shows one picture in a label and watches that label's events for the
 * click.
 */
#pragma once
#include <QDialog>
#include <QLabel>

namespace kalvora {

class TAboutForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutForm(QWidget* parent = nullptr);
  QLabel* Image = nullptr;
  void ImageClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace kalvora
