#include "download/ui/DownloadManager.h"

#include "app/ui/MainForm.h"

namespace kalvora {

void DownloadManager::DownloadAdd(int) {}
void DownloadManager::DownloadRemove(int) {}
bool DownloadManager::isDownloading(const QString&) const { return false; }
void DownloadManager::DownloadViewDblClick() {}
void DownloadManager::CloseBtnClick() {}
void DownloadManager::N1Click() {}

}  // namespace kalvora
