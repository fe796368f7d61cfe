#pragma once
#include <QDialog>

namespace kalvora {

// The update window: downloads, tests and installs a new program file.
class TAutoUpdateForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAutoUpdateForm(QWidget* parent = nullptr);
};

}  // namespace kalvora
