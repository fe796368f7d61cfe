#include "download/ui/DownloadManager.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPoint>
#include <QTreeWidget>
#include <QUrl>
#include <utility>

#include "base/ProgramState.h"
#include "base/Settings.h"
#include "base/ui/ErrorHandling.h"
#include "base/ui/MessageBoxes.h"
#include "base/ui/QtUiDispatcher.h"
#include "download/core/FileNameFilter.h"
#include "download/core/LeftDownloads.h"
#include "download/core/StatusText.h"

namespace kalvora {

namespace {

// A failed row's "Ошибка: ", as the window shows it.
QString FailedPrefix() {
  return QCoreApplication::translate("kalvora::DownloadManager", "Ошибка: ");
}

// A worker's status text as the row shows it: a failure's prefix and its
// reason (marked in the worker) translated, the progress figures as they are.
QString RowStatusText(const std::string& text) {
  static const std::string failed = FailureStatusText({});
  if (text.rfind(failed, 0) != 0) return QString::fromStdString(text);
  const std::string reason = text.substr(failed.size());
  return FailedPrefix() + QCoreApplication::translate("kalvora::DownloadThread", reason.c_str());
}

constexpr int kDownloadRowImage = 9;

}  // namespace

DownloadManager::DownloadManager(DownloadControls controls, DownloadServices services)
    : controls_(controls),
      services_(std::move(services)),
      host_(std::make_shared<DownloadHost>(QtUiDispatcher::Instance(), this, services_.cookies)) {
  controls_.DownloadView->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(controls_.DownloadView, &QWidget::customContextMenuRequested, &signals_,
                   [this](const QPoint& at) { Guarded([&] { DownloadViewContextMenu(at); }); });
  // Once the event loop runs, the settings are loaded: what failed
  // downloads left long ago goes then.
  QMetaObject::invokeMethod(&signals_, GuardedSlot([this] {
    const QString folder = MusicFolder();
    if (!folder.isEmpty()) RemoveStaleLeftDownloads(folder.toStdString());
  }),
                            Qt::QueuedConnection);
}

QString DownloadManager::MusicFolder() const {
  return QString::fromStdString(services_.settings->Values().path);
}

DownloadManager::~DownloadManager() {
  // Only tests take the window down while downloads may run; the program
  // leaves them to the end of the process. Either way no worker may reach
  // this object any more.
  host_->Detach();
  for (DownloadHandle& worker : DownloadThreads) {
    if (worker.Running()) worker.Stop();
  }
}

void DownloadManager::DownloadAdd(int id) {
  if (id < 0 || id >= kMusicTableSlots) return;
  // Copied now: a search may refill the table while the question is open.
  const TMusic& track = services_.state->MusicTable[static_cast<size_t>(id)];
  const std::string url = track.Url;
  const QString name = QString::fromStdString(track.Name);
  // The worker finds its row by this name, and the row holds it as text: a
  // byte that is not UTF-8 (a page may say it is UTF-8 and not be) comes
  // back from the row as a replacement character, so the worker keeps the
  // name as the row has it.
  const std::string trackName = name.toStdString();
  if (isDownloading(name)) return;
  if (services_.settings->Values().quest) {
    const MsgAnswer answer = ShowMessageBox(
        {QCoreApplication::translate("kalvora::DownloadManager", "Вы хотите загрузить %1?")
             .arg(name),
         QCoreApplication::translate("kalvora::DownloadManager", "Вопрос"), MsgIcon::Question,
         MsgButtons::YesNo});
    if (answer != MsgAnswer::Yes) return;
    // Window events ran while the question was open.
    if (isDownloading(name)) return;
  }
  // A failed download of this track leaves its row; the new request takes
  // its place, so that the new worker finds its own row by the name.
  RemoveEndedRows(name);

  TDownloadItem item;
  item.Url = url;
  item.Name = trackName;
  item.Tags = services_.settings->Values().tags;
  // The folder text is used as it stands: one that ends in a separator
  // gives a doubled one, which the platform accepts.
  item.Path =
      (MusicFolder() + QDir::separator()).toStdString() + filterFileName(trackName) + ".mp3";

  Requests[trackName] = item;

  auto* row = new QTreeWidgetItem();
  row->setText(0, name);
  row->setText(1, QCoreApplication::translate("kalvora::DownloadManager", "Подготовка..."));
  row->setTextAlignment(1, Qt::AlignCenter);
  services_.setRowImage(row, kDownloadRowImage);
  controls_.DownloadView->addTopLevelItem(row);

  DownloadThreads.push_back(StartDownload(host_, std::move(item)));
}

void DownloadManager::DownloadRemove(int id) {
  QTreeWidgetItem* row = controls_.DownloadView->topLevelItem(id);
  if (!row) return;
  const QString name = row->text(0);
  if (SearchThreadByName(name) >= 0) {
    StopThreadByName(name);
  } else {
    delete row;
    // No worker is left to refresh the layout for this row: the list that
    // grew for it hides again once it is empty.
    ShowHide();
  }
}

bool DownloadManager::isDownloading(const QString& name) const {
  return SearchThreadByName(name) >= 0;
}

int DownloadManager::SearchThreadByName(const QString& name) const {
  const std::string key = name.toStdString();
  for (size_t i = 0; i < DownloadThreads.size(); ++i) {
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

void DownloadManager::DownloadViewDelete() {
  QTreeWidgetItem* row = controls_.DownloadView->currentItem();
  if (!row) return;
  const QString name = row->text(0);
  if (isDownloading(name)) {
    StopThreadByName(name);
  } else {
    DownloadDelete(controls_.DownloadView->indexOfTopLevelItem(row));
  }
}

bool DownloadManager::IsFailedRow(int id) const {
  const QTreeWidgetItem* row = controls_.DownloadView->topLevelItem(id);
  return row && !isDownloading(row->text(0)) && row->text(1).startsWith(FailedPrefix());
}

void DownloadManager::DownloadViewContextMenu(const QPoint& at) {
  QTreeWidgetItem* row = controls_.DownloadView->itemAt(at);
  if (!row) return;
  controls_.DownloadView->setCurrentItem(row);
  const int id = controls_.DownloadView->indexOfTopLevelItem(row);
  const QString name = row->text(0);
  delete menu_;
  menu_ = new QMenu(controls_.DownloadView);
  menu_->setObjectName(QStringLiteral("DownloadMenu"));
  menu_->setAttribute(Qt::WA_DeleteOnClose);
  // The actions find their row by its name again: the list may change
  // while the menu is open.
  const auto rowOf = [this, name] {
    const QList<QTreeWidgetItem*> found =
        controls_.DownloadView->findItems(name, Qt::MatchExactly, 0);
    return found.isEmpty() ? -1 : controls_.DownloadView->indexOfTopLevelItem(found.first());
  };
  if (isDownloading(name)) {
    QObject::connect(
        menu_->addAction(QCoreApplication::translate("kalvora::DownloadManager", "Остановить")),
        &QAction::triggered, &signals_, GuardedSlot([this, name] { StopThreadByName(name); }));
  } else if (IsFailedRow(id)) {
    QObject::connect(
        menu_->addAction(QCoreApplication::translate("kalvora::DownloadManager", "Повторить")),
        &QAction::triggered, &signals_, GuardedSlot([this, rowOf] { DownloadRetry(rowOf()); }));
    QObject::connect(
        menu_->addAction(QCoreApplication::translate("kalvora::DownloadManager", "Удалить")),
        &QAction::triggered, &signals_, GuardedSlot([this, rowOf] { DownloadDelete(rowOf()); }));
  } else {
    delete menu_;
    return;
  }
  menu_->popup(controls_.DownloadView->viewport()->mapToGlobal(at));
}

void DownloadManager::DownloadRetry(int id) {
  if (!IsFailedRow(id)) return;
  QTreeWidgetItem* row = controls_.DownloadView->topLevelItem(id);
  const auto request = Requests.find(row->text(0).toStdString());
  if (request == Requests.end()) return;
  row->setText(1, QCoreApplication::translate("kalvora::DownloadManager", "Подготовка..."));
  DownloadThreads.push_back(StartDownload(host_, request->second));
}

void DownloadManager::DownloadDelete(int id) {
  if (!IsFailedRow(id)) return;
  QTreeWidgetItem* row = controls_.DownloadView->topLevelItem(id);
  const auto request = Requests.find(row->text(0).toStdString());
  delete row;
  if (request != Requests.end()) RemoveLeftDownload(request->second.Path);
  ShowHide();
}

void DownloadManager::CloseBtnClick() {
  const QString folder = MusicFolder();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  } else {
    ShowMessageBox(
        {QCoreApplication::translate("kalvora::DownloadManager", "Папка с музыкой не существует."),
         QCoreApplication::translate("kalvora::DownloadManager", "Внимание"), MsgIcon::Warning,
         MsgButtons::Ok});
  }
}

void DownloadManager::N1Click() {
  const QString text = controls_.StatusPanel1->text();
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

int DownloadManager::RowCount() const { return controls_.DownloadView->topLevelItemCount(); }

std::string DownloadManager::RowCaption(int row) const {
  return controls_.DownloadView->topLevelItem(row)->text(0).toStdString();
}

void DownloadManager::SetRowStatus(int row, const std::string& text) {
  controls_.DownloadView->topLevelItem(row)->setText(1, RowStatusText(text));
}

void DownloadManager::DeleteRow(int row) { delete controls_.DownloadView->takeTopLevelItem(row); }

void DownloadManager::ShowHide() { services_.showHide(); }

bool DownloadManager::OpenAfter() const { return services_.settings->Values().open; }

void DownloadManager::AskOpen(const std::string& name, std::function<void(bool)> answer) {
  AskAsync({QCoreApplication::translate("kalvora::DownloadManager", "Вы хотите открыть файл %1?")
                .arg(QString::fromStdString(name)),
            QCoreApplication::translate("kalvora::DownloadManager", "Вопрос"), MsgIcon::Question,
            MsgButtons::YesNo},
           [answer = std::move(answer)](MsgAnswer reply) { answer(reply == MsgAnswer::Yes); });
}

void DownloadManager::OpenFile(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace kalvora
