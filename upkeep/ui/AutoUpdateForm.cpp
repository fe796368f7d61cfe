#include "upkeep/ui/AutoUpdateForm.h"

namespace kalvora {

TAutoUpdateForm::TAutoUpdateForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AutoUpdateForm"));
  setWindowTitle(QStringLiteral("Обновление"));
  setFixedSize(424, 92);
}

}  // namespace kalvora
