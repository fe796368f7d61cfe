#pragma once
#include <QChar>
#include <QString>
#include <string>
#include <vector>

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
  void SetStatus(const QString& text);
  // The result page at `offset` of the search box's text, as lines.
  std::vector<std::string> FetchLines(int offset);
  void Parse(const std::vector<std::string>& lines);

  TMainForm& form_;
};

}  // namespace kalvora
