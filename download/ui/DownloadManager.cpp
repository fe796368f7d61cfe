#include "download/ui/DownloadManager.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "base/ui/MessageBoxes.h"
#include "base/ui/QtUiDispatcher.h"
#include "app/ui/SettingsForm.h"
#include "download/core/FileNameFilter.h"

namespace kalvora {
namespace {

constexpr int kDownloadRowImage = 9;

QString MusicFolder() { return SettingsForm ? SettingsForm->DirectoryEdit->text() : QString(); }

}  // namespace

DownloadManager::DownloadManager(TMainForm& form)
    : form_(form), host_(std::make_shared<DownloadHost>(QtUiDispatcher::Instance(), this, &form.Cookie)) {}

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
  const TMusic& track = form_.State.MusicTable[static_cast<size_t>(id)];
  const std::string url = track.Url;
  const std::string trackName = track.Name;
  const QString name = QString::fromStdString(trackName);
  if (isDownloading(name)) return;
  if (SettingsForm && SettingsForm->AskBeforeBox->isChecked()) {
    const MsgAnswer answer = ShowMessageBox({QStringLiteral("Вы хотите загрузить ") + name + QStringLiteral("?"),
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
  item.Name = trackName;
  // The folder text is used as it stands: one that ends in a separator
  // gives a doubled one, which the platform accepts.
  item.Path = (MusicFolder() + QDir::separator()).toStdString() + filterFileName(trackName) + ".mp3";

  auto* row = new QTreeWidgetItem();
  row->setText(0, name);
  row->setText(1, QStringLiteral("Подготовка..."));
  row->setTextAlignment(1, Qt::AlignCenter);
  TMainForm::SetRowImage(row, kDownloadRowImage);
  form_.DownloadView->addTopLevelItem(row);

  DownloadThreads.push_back(StartDownload(host_, std::move(item)));
}

void DownloadManager::DownloadRemove(int id) {
  QTreeWidgetItem* row = form_.DownloadView->topLevelItem(id);
  if (!row) return;
  const QString name = row->text(0);
  if (SearchThreadByName(name) >= 0) {
    StopThreadByName(name);
  } else {
    delete row;
  }
}

bool DownloadManager::isDownloading(const QString& name) const { return SearchThreadByName(name) >= 0; }

int DownloadManager::SearchThreadByName(const QString& name) const {
  const std::string key = name.toStdString();
  for (size_t i = 0; i < DownloadThreads.size(); ++i) {
    if (DownloadThreads[i].Running() && DownloadThreads[i].Name() == key) return static_cast<int>(i);
  }
  return -1;
}

void DownloadManager::StopThreadByName(const QString& name) {
  const int i = SearchThreadByName(name);
  if (i < 0) return;
  DownloadThreads[static_cast<size_t>(i)].Stop();
}

void DownloadManager::RemoveEndedRows(const QString& name) {
  for (int i = form_.DownloadView->topLevelItemCount() - 1; i >= 0; --i) {
    if (form_.DownloadView->topLevelItem(i)->text(0) == name) delete form_.DownloadView->topLevelItem(i);
  }
}

void DownloadManager::DownloadViewDblClick() {
  const QList<QTreeWidgetItem*> selected = form_.DownloadView->selectedItems();
  if (selected.isEmpty()) return;
  DownloadRemove(form_.DownloadView->indexOfTopLevelItem(selected.first()));
}

void DownloadManager::CloseBtnClick() {
  const QString folder = MusicFolder();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  } else {
    ShowMessageBox({QStringLiteral("Папка с музыкой не существует."), QStringLiteral("Внимание"), MsgIcon::Warning,
                    MsgButtons::Ok});
  }
}

void DownloadManager::N1Click() {
  const QString text = form_.StatusPanel1->text();
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

int DownloadManager::RowCount() const { return form_.DownloadView->topLevelItemCount(); }

std::string DownloadManager::RowCaption(int row) const {
  return form_.DownloadView->topLevelItem(row)->text(0).toStdString();
}

void DownloadManager::SetRowStatus(int row, const std::string& text) {
  form_.DownloadView->topLevelItem(row)->setText(1, QString::fromStdString(text));
}

void DownloadManager::DeleteRow(int row) { delete form_.DownloadView->takeTopLevelItem(row); }

void DownloadManager::ShowHide() { form_.ShowHide(); }

bool DownloadManager::OpenAfter() const { return SettingsForm && SettingsForm->OpenAfterBox->isChecked(); }

void DownloadManager::AskOpen(const std::string& name, std::function<void(bool)> answer) {
  AskAsync({QStringLiteral("Вы хотите открыть файл ") + QString::fromStdString(name) + QStringLiteral("?"),
            QStringLiteral("Вопрос"), MsgIcon::Question, MsgButtons::YesNo},
           [answer = std::move(answer)](MsgAnswer reply) { answer(reply == MsgAnswer::Yes); });
}

void DownloadManager::OpenFile(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace kalvora
