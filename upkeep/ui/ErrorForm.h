#pragma once
#include <QDialog>
#include <exception>

namespace kalvora {

// The error report window.
class TErrorForm : public QDialog {
  Q_OBJECT
 public:
  explicit TErrorForm(QWidget* parent = nullptr);
};

// The application-wide handler of uncaught errors of the user-interface
// thread, installed at start-up when error reports are on.
void ProgExcept(std::exception_ptr error);

}  // namespace kalvora
