/*
 * Shows a fixed-size picture as the about window and closes it when the picture is clicked. The
 * picture is made at the first showing and kept in its label for later ones.
 */
#include "app/ui/AboutForm.h"

#include <QEvent>

#include "base/ui/Pictures.h"

namespace kalvora {

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(tr("О программе"));
  setFixedSize(349, 332);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Image = new QLabel(this);
  Image->setObjectName(QStringLiteral("Image"));
  Image->setGeometry(0, 0, 349, 332);
  // QLabel has no clicked signal, so the release of a mouse button is caught in eventFilter.
  Image->installEventFilter(this);
}

void TAboutForm::showEvent(QShowEvent* event) {
  // Drawn when first shown, not while the program starts: most runs never
  // open this window.
  if (Image->pixmap().isNull()) Image->setPixmap(AboutPicture(QSize(349, 332)));
  QDialog::showEvent(event);
}

void TAboutForm::ImageClick() { close(); }

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image && event->type() == QEvent::MouseButtonRelease) {
    ImageClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kalvora
