#include "search/ui/SearchDriver.h"

#include "app/ui/MainForm.h"

namespace kalvora {

void SearchDriver::ScanBtnClick() { ScanEx(); }

void SearchDriver::SearchBoxKeyPress(QChar key) {
  if (key == QChar(13)) ScanEx();
}

void SearchDriver::ScanEx() {}

void SearchDriver::Scan() {}

}  // namespace kalvora
