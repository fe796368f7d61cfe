#pragma once
#include <QString>

namespace kalvora {

class TMainForm;

// The download list and the workers behind it.
class DownloadManager {
 public:
  explicit DownloadManager(TMainForm& form) : form_(form) {}
  void DownloadAdd(int id);
  void DownloadRemove(int id);
  bool isDownloading(const QString& name) const;
  void DownloadViewDblClick();
  void CloseBtnClick();
  void N1Click();

 private:
  TMainForm& form_;
};

}  // namespace kalvora
