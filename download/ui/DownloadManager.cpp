/*
 * Runs the download list of the window: picked tracks become queued rows, each row that comes due
 * gets a worker thread, and rows are repainted, saved and announced as their state changes.
 * `queue_` holds the state and the tree widget shows it; the two, and the handles in
 * `DownloadThreads`, are joined only by the track's name, so a name has to stay unique and
 * unchanged. A change goes to the queue first, then to the widget row, then to StartDue where a
 * waiting row may start, and last to Changed, which schedules the save. A running worker is only
 * asked to pause or stop: its row changes when DownloadEnded is called for it.
 */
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
#include <QRegularExpression>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <system_error>
#include <utility>

#include "base/Log.h"
#include "base/ProgramState.h"
#include "base/Settings.h"
#include "base/SizeText.h"
#include "base/ui/DesktopNotifier.h"
#include "base/ui/ErrorHandling.h"
#include "base/ui/FileManager.h"
#include "base/ui/MessageBoxes.h"
#include "base/ui/QtUiDispatcher.h"
#include "download/core/DownloadListFile.h"
#include "download/core/FileNameFilter.h"
#include "download/core/LeftDownloads.h"
#include "download/core/ResumeNote.h"
#include "download/core/StatusText.h"
#include "download/ui/ProgressBarDelegate.h"

namespace kalvora {

namespace {

// A failed row's "Ошибка: ", as the window shows it.
QString FailedPrefix() {
  return QCoreApplication::translate("kalvora::DownloadManager", "Ошибка: ");
}

}  // namespace

// Only a text that begins with the failure prefix is translated; the others pass through as they
// are. The reason is looked up with its figure taken out, so one translation serves each value:
// "код 404" would be looked up as "код %1" and get its 404 back.
QString RowStatusText(const std::string& text) {
  // Made from an empty reason, so the prefix compared and cut here is the one FailureStatusText
  // writes. Its size is in bytes, which is why the cut is made on the UTF-8 text before it becomes
  // a QString.
  static const std::string failed = FailureStatusText({});
  if (text.rfind(failed, 0) != 0) return QString::fromStdString(text);
  const QString reason = QString::fromStdString(text.substr(failed.size()));
  const auto translated = [](const QString& source) {
    return QCoreApplication::translate("kalvora::DownloadThread", source.toUtf8().constData());
  };
  // A reason may carry one figure, marked in the worker as %1.
  static const QRegularExpression figure(QStringLiteral("[0-9]+(\\.[0-9]+)?"));
  // Finds the first figure only, "1.5" counting as one; a second one would stay in the text that
  // is looked up.
  const QRegularExpressionMatch found = figure.match(reason);
  if (found.hasMatch()) {
    QString source = reason;
    source.replace(found.capturedStart(), found.capturedLength(), QStringLiteral("%1"));
    const QString withFigure = translated(source);
    // translate() hands its source back when it knows no translation, so an equal text means there
    // is none with the figure marked. The whole reason is then tried as it stands, and shown
    // untranslated if that fails too.
    if (withFigure != source) return FailedPrefix() + withFigure.arg(found.captured());
  }
  return FailedPrefix() + translated(reason);
}

namespace {

constexpr int kDownloadRowImage = 9;
// Changes this close together are saved together.
constexpr int kSaveDelayMs = 300;
// Downloads ending this close together are told in one notification.
constexpr int kNoticeDelayMs = 1500;
// Names a notification of many lists before it only counts the rest.
constexpr size_t kNamesTold = 3;

// Decodes UTF-8, and bytes that are not valid become replacement characters: going to QString and
// back does not always give the same string.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// Five names give the first three and " и ещё 2"; up to three are listed with nothing after them.
QString NamesOf(const std::vector<std::string>& names) {
  QStringList shown;
  for (size_t i = 0; i < names.size() && i < kNamesTold; ++i) shown << Text(names[i]);
  QString text = shown.join(QStringLiteral(", "));
  if (names.size() > kNamesTold)
    text += QCoreApplication::translate("kalvora::DownloadManager", " и ещё %1")
                .arg(names.size() - kNamesTold);
  return text;
}

}  // namespace

// The later initializers read the member `services_`, not the parameter it was moved from, so it
// has to be declared before `host_` and `queue_`. `signals_` is the context object of the
// connections made here: they end when it is destroyed.
DownloadManager::DownloadManager(DownloadControls controls, DownloadServices services)
    : controls_(controls),
      services_(std::move(services)),
      host_(std::make_shared<DownloadHost>(QtUiDispatcher::Instance(), this, services_.cookies)),
      queue_(services_.settings->Values().parallel) {
  // Without this policy the view does not emit customContextMenuRequested.
  controls_.DownloadView->setContextMenuPolicy(Qt::CustomContextMenu);
  // Column 1 holds the status. The new delegate is given the one the view already uses, and the
  // view as its parent, since a view does not take ownership of a column's delegate.
  controls_.DownloadView->setItemDelegateForColumn(
      1, new ProgressBarDelegate(controls_.DownloadView->itemDelegate(), controls_.DownloadView));
  QObject::connect(controls_.DownloadView, &QWidget::customContextMenuRequested, &signals_,
                   [this](const QPoint& at) { Guarded([&] { DownloadViewContextMenu(at); }); });
  // Without a way to ask whether the window is active there is no notifier, and TellEnded and
  // FlushNotices return at once.
  if (services_.windowActive) notifier_ = std::make_unique<DesktopNotifier>();
  // `queue_` still has the old limit here, as only StartDue sets it. A raised limit lets waiting
  // rows start at once; a lowered one needs no action, because the next StartDue takes it over.
  limitFollower_ = services_.settings->Subscribe([this](const SettingsValues& now) {
    if (now.parallel > queue_.Limit()) Guarded([this] { StartDue(); });
  });
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(kSaveDelayMs);
  QObject::connect(&saveTimer_, &QTimer::timeout, &signals_, GuardedSlot([this] { SaveNow(); }));
  noticeTimer_.setSingleShot(true);
  noticeTimer_.setInterval(kNoticeDelayMs);
  QObject::connect(&noticeTimer_, &QTimer::timeout, &signals_,
                   GuardedSlot([this] { FlushNotices(); }));
  // Once the event loop runs, the settings are loaded: what failed
  // downloads left long ago goes then, and the list of the last run comes
  // back.
  QMetaObject::invokeMethod(&signals_, GuardedSlot([this] {
    // The clearing goes before Restore, so that the resume notes read there are those of parts
    // still on disk.
    const QString folder = MusicFolder();
    if (!folder.isEmpty()) RemoveStaleLeftDownloads(folder.toStdString());
    Restore();
  }),
                            Qt::QueuedConnection);
}

// Read from the settings at each call. A changed folder counts for tracks added later; rows
// already made keep the path in their item.
QString DownloadManager::MusicFolder() const {
  return QString::fromStdString(services_.settings->Values().path);
}

DownloadManager::~DownloadManager() {
  // Only tests take the window down while downloads may run; the program
  // leaves them to the end of the process. Either way no worker may reach
  // this object any more. What the running ones have stays for the next
  // run, where their rows come back paused.
  host_->Detach();
  // Comes after Detach, so the end that follows this request is no longer reported to a window
  // being destroyed.
  for (DownloadHandle& worker : DownloadThreads) {
    if (worker.Running()) worker.Pause();
  }
  // A change still waiting for the timer would be lost with it. The paused workers' rows are still
  // Running in the queue, and SaveNow takes their figures from the resume notes.
  if (saveTimer_.isActive()) {
    try {
      // An exception leaving a destructor would end the program, so it is logged instead.
      SaveNow();
    } catch (const std::exception& error) {
      LogWarning(LogArea::Download, std::string("download list not saved: ") + error.what());
    }
  }
}

// Only the name is filtered, not the folder. TrackMark uses the same function, so it looks for a
// file exactly where a download would put it.
std::string DownloadManager::TargetPath(const std::string& name) const {
  // The folder text is used as it stands: one that ends in a separator
  // gives a doubled one, which the platform accepts.
  return (MusicFolder() + QDir::separator()).toStdString() + filterFileName(name) + ".mp3";
}

// An empty path means that no list is kept: SaveSoon, SaveNow and Restore then do nothing.
std::filesystem::path DownloadManager::ListFile() const {
  const std::filesystem::path folder =
      services_.dataFolder ? services_.dataFolder() : std::filesystem::path();
  return folder.empty() ? std::filesystem::path() : DownloadListPath(folder);
}

void DownloadManager::DownloadAdd(int id) { DownloadAddMany({id}); }

// Works in two passes: the first collects what can be added, the second checks each track again
// after the question and queues it. Tracks that are downloading or that the queue would refuse are
// dropped without a word, and if none is left no question is asked. StartDue and Changed run once
// for the whole batch.
void DownloadManager::DownloadAddMany(const std::vector<int>& ids) {
  struct Asked {
    std::string url;
    std::string name;
  };
  // Copied now: a search may refill the table while the question is open.
  std::vector<Asked> asked;
  for (const int id : ids) {
    // The ids index a table of fixed size; one outside it is skipped and the rest of the batch
    // goes on.
    if (id < 0 || id >= kMusicTableSlots) continue;
    const TMusic& track = services_.state->MusicTable[static_cast<size_t>(id)];
    // The worker finds its row by this name, and the row holds it as text:
    // a byte that is not UTF-8 (a page may say it is UTF-8 and not be)
    // comes back from the row as a replacement character, so the name is
    // kept as the row has it.
    const std::string name = QString::fromStdString(track.Name).toStdString();
    // Neither of two equal names in one batch is in the queue yet, so WouldAdd would let both
    // through. The first one's address is kept.
    const bool twice =
        std::any_of(asked.begin(), asked.end(), [&name](const Asked& a) { return a.name == name; });
    if (twice || isDownloading(Text(name)) || !queue_.WouldAdd(name)) continue;
    asked.push_back({track.Url, name});
  }
  if (asked.empty()) return;
  // The count is of what is left after the checks: ten ids of which three were dropped ask about 7
  // songs.
  if (services_.settings->Values().quest) {
    const QString text =
        asked.size() == 1
            ? QCoreApplication::translate("kalvora::DownloadManager", "Вы хотите загрузить %1?")
                  .arg(Text(asked.front().name))
            : QCoreApplication::translate("kalvora::DownloadManager",
                                          "Вы хотите загрузить выбранные песни (%1)?")
                  .arg(asked.size());
    const MsgAnswer answer =
        ShowMessageBox({text, QCoreApplication::translate("kalvora::DownloadManager", "Вопрос"),
                        MsgIcon::Question, MsgButtons::YesNo});
    if (answer != MsgAnswer::Yes) return;
  }
  for (const Asked& track : asked) {
    // Window events ran while the question was open.
    if (isDownloading(Text(track.name)) || !queue_.WouldAdd(track.name)) continue;
    TDownloadItem item{track.url, track.name, TargetPath(track.name)};
    // Taken as it is when the track is asked for; changing the setting afterwards does not alter a
    // row already queued in this run.
    item.Tags = services_.settings->Values().tags;
    const DownloadQueue::Added added = queue_.Add(item);
    // For another result the name has its widget row already, and ShowState only repaints it. A
    // second AddRow would leave two rows with one key.
    if (added == DownloadQueue::Added::New) AddRow(track.name);
    ShowState(*queue_.Find(track.name));
  }
  StartDue();
  Changed();
}

// Column 0 is the key by which RowOf and RowState find a row, so it must hold the bare name and
// nothing added or translated. The view owns the item once it is added.
QTreeWidgetItem* DownloadManager::AddRow(const std::string& name) {
  auto* row = new QTreeWidgetItem();
  row->setText(0, Text(name));
  row->setTextAlignment(1, Qt::AlignCenter);
  services_.setRowImage(row, kDownloadRowImage);
  controls_.DownloadView->addTopLevelItem(row);
  return row;
}

// Null when the view has no such row. Callers pass the result straight to `delete`, which accepts
// null and otherwise also takes the item out of the view.
QTreeWidgetItem* DownloadManager::RowOf(const std::string& name) const {
  const int at = TDownloadThread::SearchByName(*this, name);
  return at < 0 ? nullptr : controls_.DownloadView->topLevelItem(at);
}

// Repaints one row from its queue state; call it after the queue has changed. Each state gives two
// texts, the plain one from which the bar is read and the translated one that is shown.
void DownloadManager::ShowState(const DownloadRow& row) {
  QTreeWidgetItem* item = RowOf(row.item.Name);
  if (!item) return;
  // ProgressText and PausedStatusText take 32-bit figures, so the low 32 bits are passed on. Only
  // the paused state uses them; a finished row's size goes through whole.
  const auto full = static_cast<int32_t>(static_cast<uint32_t>(row.total));
  const auto now = static_cast<int32_t>(static_cast<uint32_t>(row.bytes));
  switch (row.state) {
    case DownloadState::Queued:
      SetStatus(item, QueuedStatusText(),
                QCoreApplication::translate("kalvora::DownloadManager", "В очереди"));
      break;
    case DownloadState::Running:
      // Has no figures yet; they come when SetRowStatus is called for the row.
      SetStatus(item, "Подготовка...",
                QCoreApplication::translate("kalvora::DownloadManager", "Подготовка..."));
      break;
    case DownloadState::Paused:
      SetStatus(item, PausedStatusText(full, now),
                QCoreApplication::translate("kalvora::DownloadManager", "Пауза: %1")
                    .arg(Text(ProgressText(full, now))));
      break;
    case DownloadState::Failed: {
      const std::string text = FailureStatusText(row.failure);
      SetStatus(item, text, RowStatusText(text));
      break;
    }
    case DownloadState::Finished:
      SetStatus(item, FinishedStatusText(row.bytes),
                QCoreApplication::translate("kalvora::DownloadManager", "Готово: %1 MB")
                    .arg(Text(MegabytesText(row.bytes))));
      break;
  }
}

// `text` must be the untranslated status, as StatusPercent reads the percentage out of its
// wording. A text that tells none stores -1, which keeps it apart from a download at 0%.
void DownloadManager::SetStatus(QTreeWidgetItem* item, const std::string& text,
                                const QString& shown) {
  item->setText(1, shown);
  // The bar follows the figures of the text before it was translated.
  item->setData(1, kBarPercentRole, StatusPercent(text).value_or(-1));
}

// Call this after anything that adds a waiting row or frees a place. The limit is read anew each
// time, so the queue decides by the current setting.
void DownloadManager::StartDue() {
  queue_.SetLimit(services_.settings->Values().parallel);
  for (const TDownloadItem& item : queue_.TakeDue()) {
    // Painted before the worker is started, so that "Подготовка..." cannot overwrite a status the
    // worker has sent.
    ShowState(*queue_.Find(item.Name));
    try {
      DownloadThreads.push_back(StartDownload(host_, item));
    } catch (...) {
      // No thread to run it: the row says so instead of waiting forever.
      queue_.Ended(item.Name, {DownloadOutcome::End::Failed, "нет потока", 0, 0});
      ShowState(*queue_.Find(item.Name));
      throw;
    }
  }
}

// The queue hears of the end first, since its answer decides whether the row is repainted or
// deleted. StartDue comes after that, when the place of the ended download is free for the next
// one.
void DownloadManager::DownloadEnded(const std::string& name, const DownloadOutcome& outcome) {
  const bool stays = queue_.Ended(name, outcome);
  if (stays) {
    if (const DownloadRow* row = queue_.Find(name)) ShowState(*row);
  } else {
    delete RowOf(name);
  }
  TellEnded(name, outcome);
  StartDue();
  Changed();
}

// Collects names for a notification, and only while the window is not active. A paused or stopped
// download is not told: that was asked for in the program itself.
void DownloadManager::TellEnded(const std::string& name, const DownloadOutcome& outcome) {
  if (!notifier_ || (services_.windowActive && services_.windowActive())) return;
  if (outcome.end == DownloadOutcome::End::Completed) {
    finishedUntold_.push_back(name);
    // One notification has one button, so only the path of the latest finished file is kept.
    if (const DownloadRow* row = queue_.Find(name)) lastFinishedPath_ = row->item.Path;
  } else if (outcome.end == DownloadOutcome::End::Failed) {
    failedUntold_.push_back(name);
  } else {
    return;
  }
  // The timer is not restarted by later ends, so a steady flow cannot put the notice off: ends at
  // 0, 1.0 and 1.4 s are told together at 1.5 s, and one at 1.6 s begins the next notice.
  if (!noticeTimer_.isActive()) noticeTimer_.start();
}

void DownloadManager::FlushNotices() {
  if (!notifier_) return;
  if (!finishedUntold_.empty()) {
    // Copied for the button, which may be pressed long after another download has replaced
    // `lastFinishedPath_`. The callback does not hold `this` either, so it does not depend on the
    // manager still being there.
    const std::string path = lastFinishedPath_;
    const QString summary =
        finishedUntold_.size() == 1
            ? QCoreApplication::translate("kalvora::DownloadManager", "Загрузка завершена")
            : QCoreApplication::translate("kalvora::DownloadManager", "Загрузки завершены: %1")
                  .arg(finishedUntold_.size());
    notifier_->Notify(summary, NamesOf(finishedUntold_),
                      QCoreApplication::translate("kalvora::DownloadManager", "Показать в папке"),
                      [path] { ShowInFileManager(Text(path)); });
  }
  if (!failedUntold_.empty()) {
    const QString summary =
        failedUntold_.size() == 1
            ? QCoreApplication::translate("kalvora::DownloadManager", "Загрузка не удалась")
            : QCoreApplication::translate("kalvora::DownloadManager", "Загрузки не удались: %1")
                  .arg(failedUntold_.size());
    notifier_->Notify(summary, NamesOf(failedUntold_));
  }
  finishedUntold_.clear();
  failedUntold_.clear();
}

// Call it once the queue and the widget agree again, as the listener may look at both.
void DownloadManager::Changed() {
  SaveSoon();
  if (services_.listChanged) services_.listChanged();
}

// A running timer is left alone: the save comes 300 ms after the first change, however many follow
// it.
void DownloadManager::SaveSoon() {
  if (!ListFile().empty() && !saveTimer_.isActive()) saveTimer_.start();
}

void DownloadManager::SaveNow() {
  // This save covers the pending one, also when it is called from the destructor and not by the
  // timer.
  saveTimer_.stop();
  if (ListFile().empty()) return;
  // A copy: the figures put in below go to the disk only, and the live rows keep theirs.
  std::vector<DownloadRow> rows = queue_.Rows();
  // A running row comes back paused: it goes on from what its part holds.
  for (DownloadRow& row : rows) {
    if (row.state != DownloadState::Running) continue;
    if (const std::optional<ResumeNote> note = LoadResumeNote(row.item.Path)) {
      row.bytes = note->bytes;
      // A note without a length leaves the total the row already has.
      row.total = note->contentLength.value_or(row.total);
    }
  }
  try {
    // File system and other system errors derive from std::runtime_error and end here. Anything
    // else goes on to the caller.
    SaveDownloadList(ListFile(), rows);
  } catch (const std::runtime_error& error) {
    // The list on disk stays as it was; the next change tries again.
    LogWarning(LogArea::Download, std::string("download list not saved: ") + error.what());
  }
}

// Brings back the list of the last run. It needs the settings loaded, for the folder, the limit
// and `tags`, which is why the constructor puts it off until the event loop runs.
void DownloadManager::Restore() {
  if (ListFile().empty()) return;
  LoadedDownloadList loaded = LoadDownloadList(ListFile());
  if (!loaded.refused.empty()) {
    QString text =
        QCoreApplication::translate("kalvora::DownloadManager", "Список загрузок не прочитан: %1.")
            .arg(Text(loaded.refused));
    if (loaded.keptAt)
      text += QCoreApplication::translate("kalvora::DownloadManager", " Файл сохранён как %1.")
                  .arg(QString::fromStdString(loaded.keptAt->string()));
    LogWarning(LogArea::Download, text.toStdString());
    ShowMessageBox({text, QCoreApplication::translate("kalvora::DownloadManager", "Внимание"),
                    MsgIcon::Warning, MsgButtons::Ok});
    // Leaves before Changed, so this failure does not itself cause a save over the list.
    return;
  }
  std::vector<DownloadRow> rows = std::move(loaded.rows);
  if (rows.empty()) return;
  // The list does not keep the setting `tags`: the rows of an earlier run
  // take it as it is now.
  for (DownloadRow& row : rows) row.item.Tags = services_.settings->Values().tags;
  // What a paused or failed row's part holds now is what its note says.
  for (DownloadRow& row : rows) {
    // Waiting and finished rows have no part to ask about and keep what the list says. So does a
    // paused or failed row that has no note.
    if (row.state != DownloadState::Paused && row.state != DownloadState::Failed) continue;
    if (const std::optional<ResumeNote> note = LoadResumeNote(row.item.Path)) {
      row.bytes = note->bytes;
      // 0 stands for a total that was not announced, which ProgressText shows as "--%".
      row.total = note->contentLength.value_or(0);
    }
  }
  // Requests made before the list came back stay where they are.
  const size_t before = queue_.Rows().size();
  queue_.Restore(std::move(rows));
  // Only the rows Restore put behind the earlier ones need a widget row: with 2 before and 5 now,
  // those at 2, 3 and 4.
  for (size_t i = before; i < queue_.Rows().size(); ++i) {
    AddRow(queue_.Rows()[i].item.Name);
    ShowState(queue_.Rows()[i]);
  }
  StartDue();
  ShowHide();
  Changed();
}

// `id` is a position in the view, and the queue is asked by name, so the two need not be in the
// same order. Null for a position outside the view or a name the queue does not know. The pointer
// leads into the queue: copy the name or path out before removing the row.
const DownloadRow* DownloadManager::RowState(int id) const {
  const QTreeWidgetItem* row = controls_.DownloadView->topLevelItem(id);
  return row ? queue_.Find(row->text(0).toStdString()) : nullptr;
}

void DownloadManager::DownloadRemove(int id) {
  const DownloadRow* row = RowState(id);
  if (!row) return;
  const std::string name = row->item.Name;
  // True means that a worker is on this row: it is told to stop, and the row goes in
  // DownloadEnded. Otherwise the queue has already dropped the row and only the widget's is left
  // to delete.
  if (queue_.Stop(name)) {
    StopThreadByName(Text(name));
    return;
  }
  delete RowOf(name);
  // No worker is left to refresh the layout for this row: the list that
  // grew for it hides again once it is empty.
  ShowHide();
  Changed();
}

// Asks the workers and not the queue, so a row that is waiting or paused does not count.
bool DownloadManager::isDownloading(const QString& name) const {
  return SearchThreadByName(name) >= 0;
}

int DownloadManager::RunningCount() const {
  return static_cast<int>(std::count_if(DownloadThreads.begin(), DownloadThreads.end(),
                                        [](const DownloadHandle& d) { return d.Running(); }));
}

// The list may hold handles of ended workers, even one of the same name from an earlier try, so
// Running() is checked before the name. The index is good only until the list changes.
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
  // Told before the worker, so that the queue already knows of the stop when the worker's end
  // arrives.
  queue_.Stop(name.toStdString());
  DownloadThreads[static_cast<size_t>(i)].Stop();
}

void DownloadManager::DownloadViewDblClick() {
  const QList<QTreeWidgetItem*> selected = controls_.DownloadView->selectedItems();
  if (selected.isEmpty()) return;
  // With several rows selected only the first is taken.
  DownloadRemove(controls_.DownloadView->indexOfTopLevelItem(selected.first()));
}

void DownloadManager::DownloadPause(int id) {
  const DownloadRow* row = RowState(id);
  if (!row) return;
  const std::string name = row->item.Name;
  // True means a worker has to end first. For a row without one the pause holds at once, and it is
  // shown and saved below.
  if (queue_.Pause(name)) {
    const int i = SearchThreadByName(Text(name));
    if (i >= 0) DownloadThreads[static_cast<size_t>(i)].Pause();
    return;  // the row shows the pause once the worker has ended
  }
  ShowState(*queue_.Find(name));
  Changed();
}

void DownloadManager::DownloadContinue(int id) {
  const DownloadRow* row = RowState(id);
  if (!row || !queue_.Continue(row->item.Name)) return;
  // Shows the row as waiting; StartDue then repaints it as running if the limit leaves a place,
  // otherwise it stays like this.
  ShowState(*row);
  StartDue();
  Changed();
}

void DownloadManager::DownloadRetry(int id) {
  const DownloadRow* row = RowState(id);
  // The state is checked again because it may have changed while the menu was open.
  if (row && row->state == DownloadState::Failed) DownloadContinue(id);
}

// Unlike DownloadForget this also removes what the failed download left on disk. Path and name are
// copied first, as `row` is no longer valid after Remove.
void DownloadManager::DownloadDelete(int id) {
  const DownloadRow* row = RowState(id);
  if (!row || row->state != DownloadState::Failed) return;
  const std::string path = row->item.Path;
  const std::string name = row->item.Name;
  queue_.Remove(name);
  delete RowOf(name);
  RemoveLeftDownload(path);
  ShowHide();
  Changed();
}

// Takes the row off the list without touching the disk here. If the queue refuses, the widget row
// stays too, so the two keep agreeing.
void DownloadManager::DownloadForget(int id) {
  const DownloadRow* row = RowState(id);
  if (!row) return;
  const std::string name = row->item.Name;
  if (!queue_.Remove(name)) return;
  delete RowOf(name);
  ShowHide();
  Changed();
}

void DownloadManager::RemoveFinished() {
  if (queue_.RemoveFinished() == 0) return;
  // Goes from the end because each deletion moves the later rows up: counting upwards, deleting
  // row 1 would put the old row 2 in its place and skip it.
  for (int i = controls_.DownloadView->topLevelItemCount() - 1; i >= 0; --i) {
    if (!queue_.Find(controls_.DownloadView->topLevelItem(i)->text(0).toStdString()))
      delete controls_.DownloadView->topLevelItem(i);
  }
  ShowHide();
  Changed();
}

void DownloadManager::DownloadOpen(int id) {
  const DownloadRow* row = RowState(id);
  if (row && row->state == DownloadState::Finished) OpenFile(row->item.Path);
}

void DownloadManager::DownloadShowInFolder(int id) {
  const DownloadRow* row = RowState(id);
  if (row && row->state == DownloadState::Finished) ShowInFileManager(Text(row->item.Path));
}

DownloadManager::Mark DownloadManager::TrackMark(const std::string& trackName) const {
  // Keyed as the rows hold names (see DownloadAddMany).
  const std::string name = Text(trackName).toStdString();
  // The list goes before the disk: a track with a row is InList even when its file is already in
  // the folder.
  if (queue_.Find(name)) return Mark::InList;
  std::error_code error;
  // With the error code a missing folder or a path that cannot be read counts as no file instead
  // of throwing.
  if (std::filesystem::is_regular_file(TargetPath(name), error)) return Mark::InFolder;
  return Mark::None;
}

// Takes the current row away in the manner of its state: a running or waiting one is stopped, a
// failed one also loses what it left on disk, a paused or finished one only leaves the list.
void DownloadManager::DownloadViewDelete() {
  QTreeWidgetItem* item = controls_.DownloadView->currentItem();
  if (!item) return;
  const int id = controls_.DownloadView->indexOfTopLevelItem(item);
  const DownloadRow* row = RowState(id);
  if (!row) return;
  // What the row's menu offers first for taking it away.
  switch (row->state) {
    case DownloadState::Running:
    case DownloadState::Queued:
      DownloadRemove(id);
      break;
    case DownloadState::Failed:
      DownloadDelete(id);
      break;
    case DownloadState::Paused:
    case DownloadState::Finished:
      DownloadForget(id);
      break;
  }
}

void DownloadManager::DownloadViewContextMenu(const QPoint& at) {
  QTreeWidgetItem* item = controls_.DownloadView->itemAt(at);
  const DownloadRow* row = item ? queue_.Find(item->text(0).toStdString()) : nullptr;
  const bool anyFinished =
      std::any_of(queue_.Rows().begin(), queue_.Rows().end(),
                  [](const DownloadRow& r) { return r.state == DownloadState::Finished; });
  // Off the rows the menu has only the entry for finished downloads, so without any there is
  // nothing to show.
  if (!row && !anyFinished) return;
  if (item) controls_.DownloadView->setCurrentItem(item);
  delete menu_;
  menu_ = new QMenu(controls_.DownloadView);
  menu_->setObjectName(QStringLiteral("DownloadMenu"));
  // The menu deletes itself once closed. `menu_` has to turn null with it, since the next opening
  // deletes whatever it still points to.
  menu_->setAttribute(Qt::WA_DeleteOnClose);
  // The actions find their row by its name again: the list may change
  // while the menu is open.
  const std::string name = row ? row->item.Name : std::string();
  // popup() does not wait, so this lambda and its locals are gone when an entry is chosen; the
  // slot therefore holds its own copies of `name` and `act`. A row that has moved from 4 to 2 by
  // then is acted on at 2, and one that has gone is left out.
  const auto add = [this, name](const QString& caption, void (DownloadManager::*act)(int)) {
    QObject::connect(menu_->addAction(caption), &QAction::triggered, &signals_, [this, name, act] {
      Guarded([&] {
        const int id = TDownloadThread::SearchByName(*this, name);
        if (id >= 0) (this->*act)(id);
      });
    });
  };
  if (row) {
    switch (row->state) {
      case DownloadState::Running:
      case DownloadState::Queued:
        add(QCoreApplication::translate("kalvora::DownloadManager", "Пауза"),
            &DownloadManager::DownloadPause);
        add(QCoreApplication::translate("kalvora::DownloadManager", "Остановить"),
            &DownloadManager::DownloadRemove);
        break;
      case DownloadState::Paused:
        add(QCoreApplication::translate("kalvora::DownloadManager", "Продолжить"),
            &DownloadManager::DownloadContinue);
        add(QCoreApplication::translate("kalvora::DownloadManager", "Убрать из списка"),
            &DownloadManager::DownloadForget);
        break;
      case DownloadState::Failed:
        add(QCoreApplication::translate("kalvora::DownloadManager", "Повторить"),
            &DownloadManager::DownloadRetry);
        add(QCoreApplication::translate("kalvora::DownloadManager", "Удалить"),
            &DownloadManager::DownloadDelete);
        break;
      case DownloadState::Finished:
        add(QCoreApplication::translate("kalvora::DownloadManager", "Открыть"),
            &DownloadManager::DownloadOpen);
        add(QCoreApplication::translate("kalvora::DownloadManager", "Показать в папке"),
            &DownloadManager::DownloadShowInFolder);
        add(QCoreApplication::translate("kalvora::DownloadManager", "Убрать из списка"),
            &DownloadManager::DownloadForget);
        break;
    }
  }
  if (anyFinished) {
    if (row) menu_->addSeparator();
    QObject::connect(menu_->addAction(QCoreApplication::translate("kalvora::DownloadManager",
                                                                  "Убрать завершённые")),
                     &QAction::triggered, &signals_, GuardedSlot([this] { RemoveFinished(); }));
  }
  // `at` is in the coordinates of the viewport, not of the view with its header, so the viewport
  // has to map it.
  menu_->popup(controls_.DownloadView->viewport()->mapToGlobal(at));
}

// Opens the music folder in the desktop's file manager, or says so when the folder is not set or
// not there.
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
  // An empty panel leaves the clipboard as it was.
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

int DownloadManager::RowCount() const { return controls_.DownloadView->topLevelItemCount(); }

// `row` must be from 0 to RowCount() - 1: outside that topLevelItem gives null, which is not
// checked for here or in SetRowStatus.
std::string DownloadManager::RowCaption(int row) const {
  return controls_.DownloadView->topLevelItem(row)->text(0).toStdString();
}

// Changes only what the row shows; its state in the queue stays. `text` comes untranslated, as the
// bar needs it.
void DownloadManager::SetRowStatus(int row, const std::string& text) {
  SetStatus(controls_.DownloadView->topLevelItem(row), text, RowStatusText(text));
}

void DownloadManager::ShowHide() { services_.showHide(); }

bool DownloadManager::OpenAfter() const { return services_.settings->Values().open; }

// `answer` is moved into the reply handler, so it lives on after this call returns. Any reply
// other than Yes gives it false.
void DownloadManager::AskOpen(const std::string& name, std::function<void(bool)> answer) {
  AskAsync({QCoreApplication::translate("kalvora::DownloadManager", "Вы хотите открыть файл %1?")
                .arg(QString::fromStdString(name)),
            QCoreApplication::translate("kalvora::DownloadManager", "Вопрос"), MsgIcon::Question,
            MsgButtons::YesNo},
           [answer = std::move(answer)](MsgAnswer reply) { answer(reply == MsgAnswer::Yes); });
}

void DownloadManager::OpenFile(const std::string& path) {
  // fromLocalFile takes the path literally; parsed as a URL, a '#' or '?' in a track's name would
  // cut it short.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace kalvora
