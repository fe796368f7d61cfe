#pragma once
#include <QChar>
#include <QString>

namespace kalvora {

class TMainForm;

// The search box's side of a search: service words or pages of results.
class SearchDriver {
 public:
  explicit SearchDriver(TMainForm& form) : form_(form) {}
  void ScanBtnClick();
  void SearchBoxKeyPress(QChar key);
  void ScanEx();
  void Scan();

 private:
  TMainForm& form_;
};

}  // namespace kalvora
