#include "upkeep/ui/ErrorForm.h"

#include "app/ui/ErrorHandling.h"

namespace kalvora {

TErrorForm::TErrorForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ErrorForm"));
  setWindowTitle(QStringLiteral("Произошла ошибка"));
  setFixedSize(484, 357);
}

void ProgExcept(std::exception_ptr error) { ShowStandardErrorBox(error); }

}  // namespace kalvora
