/*
 * Ties three things together on the user-interface thread: the track table, the rows of the list
 * and the workers. DownloadAdd turns a table entry into a row and then a worker, and the worker's
 * reports come back through host_ to the sink methods near the end. Rows and workers hold no
 * pointers to each other. They are matched by name alone, the row's first column against the
 * worker's Name(), so the caption must stay exactly as it was set.
 */
#include "download/ui/DownloadManager.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QTreeWidget>
#include <QUrl>
#include <utility>

#include "base/ProgramState.h"
#include "base/Settings.h"
#include "base/ui/MessageBoxes.h"
#include "base/ui/QtUiDispatcher.h"
#include "download/core/FileNameFilter.h"

namespace kalvora {
namespace {

constexpr int kDownloadRowImage = 9;

}  // namespace

// The cookies are read from services_, not from the parameter, which has been moved from by then.
// This relies on services_ being declared before host_.
DownloadManager::DownloadManager(DownloadControls controls, DownloadServices services)
    : controls_(controls),
      services_(std::move(services)),
      host_(std::make_shared<DownloadHost>(QtUiDispatcher::Instance(), this, services_.cookies)) {}

QString DownloadManager::MusicFolder() const {
  return QString::fromStdString(services_.settings->Values().path);
}

DownloadManager::~DownloadManager() {
  // Only tests take the window down while downloads may run; the program
  // leaves them to the end of the process. Either way no worker may reach
  // this object any more.
  host_->Detach();
  // Stopping comes after Detach, so a worker that ends because of it no longer has this object to
  // report to.
  for (DownloadHandle& worker : DownloadThreads) {
    if (worker.Running()) worker.Stop();
  }
}

void DownloadManager::DownloadAdd(int id) {
  if (id < 0 || id >= kMusicTableSlots) return;
  // Copied now: a search may refill the table while the question is open.
  const TMusic& track = services_.state->MusicTable[static_cast<size_t>(id)];
  const std::string url = track.Url;
  const std::string trackName = track.Name;
  const QString name = QString::fromStdString(trackName);
  // The name is the key, not the address: a second track with the same name counts as already
  // downloading.
  if (isDownloading(name)) return;
  if (services_.settings->Values().quest) {
    const MsgAnswer answer =
        ShowMessageBox({QStringLiteral("Вы хотите загрузить ") + name + QStringLiteral("?"),
                        QStringLiteral("Вопрос"), MsgIcon::Question, MsgButtons::YesNo});
    if (answer != MsgAnswer::Yes) return;
    // Window events ran while the question was open.
    if (isDownloading(name)) return;
  }
  // A failed download of this track leaves its row; the new request takes
  // its place, so that the new worker finds its own row by the name.
  RemoveEndedRows(name);

  TDownloadItem item;
  item.Url = url;
  // The name stays unfiltered to match the row's caption; only the file name below goes through
  // filterFileName.
  item.Name = trackName;
  // The folder text is used as it stands: one that ends in a separator
  // gives a doubled one, which the platform accepts.
  item.Path =
      (MusicFolder() + QDir::separator()).toStdString() + filterFileName(trackName) + ".mp3";

  auto* row = new QTreeWidgetItem();
  row->setText(0, name);
  row->setText(1, QStringLiteral("Подготовка..."));
  row->setTextAlignment(1, Qt::AlignCenter);
  services_.setRowImage(row, kDownloadRowImage);
  // The row joins the list before the worker starts, so it is there for the first report. From
  // here on the list owns it.
  controls_.DownloadView->addTopLevelItem(row);

  DownloadThreads.push_back(StartDownload(host_, std::move(item)));
}

void DownloadManager::DownloadRemove(int id) {
  QTreeWidgetItem* row = controls_.DownloadView->topLevelItem(id);
  if (!row) return;
  const QString name = row->text(0);
  // A running download is only told to stop here, and its row stays for now. Without a running
  // worker nobody else would remove the row, so it is deleted at once.
  if (SearchThreadByName(name) >= 0) {
    StopThreadByName(name);
  } else {
    delete row;
  }
}

bool DownloadManager::isDownloading(const QString& name) const {
  return SearchThreadByName(name) >= 0;
}

int DownloadManager::SearchThreadByName(const QString& name) const {
  const std::string key = name.toStdString();
  for (size_t i = 0; i < DownloadThreads.size(); ++i) {
    // Handles of ended workers stay in the table, so a name can occur several times. Testing
    // Running() skips the old attempts.
    if (DownloadThreads[i].Running() && DownloadThreads[i].Name() == key)
      return static_cast<int>(i);
  }
  return -1;
}

void DownloadManager::StopThreadByName(const QString& name) {
  const int i = SearchThreadByName(name);
  if (i < 0) return;
  DownloadThreads[static_cast<size_t>(i)].Stop();
}

void DownloadManager::RemoveEndedRows(const QString& name) {
  // Runs from the last row to the first, because deleting a row shifts those after it. It matches
  // by name alone, so callers must first make sure that no worker of that name is running.
  for (int i = controls_.DownloadView->topLevelItemCount() - 1; i >= 0; --i) {
    if (controls_.DownloadView->topLevelItem(i)->text(0) == name)
      delete controls_.DownloadView->topLevelItem(i);
  }
}

void DownloadManager::DownloadViewDblClick() {
  const QList<QTreeWidgetItem*> selected = controls_.DownloadView->selectedItems();
  if (selected.isEmpty()) return;
  DownloadRemove(controls_.DownloadView->indexOfTopLevelItem(selected.first()));
}

void DownloadManager::CloseBtnClick() {
  const QString folder = MusicFolder();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  } else {
    ShowMessageBox({QStringLiteral("Папка с музыкой не существует."), QStringLiteral("Внимание"),
                    MsgIcon::Warning, MsgButtons::Ok});
  }
}

void DownloadManager::N1Click() {
  const QString text = controls_.StatusPanel1->text();
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

int DownloadManager::RowCount() const { return controls_.DownloadView->topLevelItemCount(); }

std::string DownloadManager::RowCaption(int row) const {
  // `row` must be below RowCount() at the time of the call: topLevelItem gives null outside the
  // list, and the result is used unchecked. SetRowStatus has the same precondition.
  return controls_.DownloadView->topLevelItem(row)->text(0).toStdString();
}

void DownloadManager::SetRowStatus(int row, const std::string& text) {
  controls_.DownloadView->topLevelItem(row)->setText(1, QString::fromStdString(text));
}

void DownloadManager::DeleteRow(int row) { delete controls_.DownloadView->takeTopLevelItem(row); }

void DownloadManager::ShowHide() { services_.showHide(); }

bool DownloadManager::OpenAfter() const { return services_.settings->Values().open; }

// The reply arrives through a callback, so `answer` is moved into it to outlive this call. Any
// reply other than Yes counts as no.
void DownloadManager::AskOpen(const std::string& name, std::function<void(bool)> answer) {
  AskAsync({QStringLiteral("Вы хотите открыть файл ") + QString::fromStdString(name) +
                QStringLiteral("?"),
            QStringLiteral("Вопрос"), MsgIcon::Question, MsgButtons::YesNo},
           [answer = std::move(answer)](MsgAnswer reply) { answer(reply == MsgAnswer::Yes); });
}

void DownloadManager::OpenFile(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace kalvora
