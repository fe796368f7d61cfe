#pragma once
// The download list and the workers behind it: requests, the download table,
// stopping, the music folder button and the status bar's copy item. Runs on
// the user-interface thread; the workers reach the list through the
// DownloadSink side of this class.
#include <QString>
#include <memory>
#include <vector>

#include "download/core/DownloadSink.h"
#include "download/core/DownloadThread.h"

namespace kalvora {

class TMainForm;

class DownloadManager final : public DownloadSink {
 public:
  explicit DownloadManager(TMainForm& form);
  ~DownloadManager() override;
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;

  // Requests the download of track table entry `id` (-1: no selection).
  void DownloadAdd(int id);
  // Stops the download of row `id` of the download list; a row whose worker
  // has ended (a failed download) is removed instead.
  void DownloadRemove(int id);
  bool isDownloading(const QString& name) const;
  // Index in the download table of the first running worker of `name`, or -1.
  int SearchThreadByName(const QString& name) const;
  void StopThreadByName(const QString& name);
  void DownloadViewDblClick();
  void CloseBtnClick();
  void N1Click();

  // DownloadSink: the download list as the workers see it.
  int RowCount() const override;
  std::string RowCaption(int row) const override;
  void SetRowStatus(int row, const std::string& text) override;
  void DeleteRow(int row) override;
  void ShowHide() override;
  bool OpenAfter() const override;
  void AskOpen(const std::string& name, std::function<void(bool)> answer) override;
  void OpenFile(const std::string& path) override;

 private:
  // Rows of `name` that no running worker owns: failed downloads.
  void RemoveEndedRows(const QString& name);

  TMainForm& form_;
  std::shared_ptr<DownloadHost> host_;
  // Every worker started in this run, in start order; entries are never
  // removed. A handle outlives its worker and then answers "not running".
  std::vector<DownloadHandle> DownloadThreads;
};

}  // namespace kalvora
