/*
 * Builds the download list from a control table, gives it to a DownloadManager that the panel
 * owns, and turns keys, double clicks and the copy menu's item into calls on that manager. Input
 * reaches it through one event filter set on both the list and its viewport. The controls have to
 * exist before the manager is made, because it receives pointers to them. The question before
 * quitting rests on the manager's count of running downloads.
 */
#include "download/ui/DownloadPanel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>

#include "base/ui/ErrorHandling.h"
#include "base/ui/KeyTips.h"
#include "base/ui/ListView.h"
#include "base/ui/MessageBoxes.h"

namespace kalvora {
namespace {

const ControlRow kControls[] = {
    {"DownloadView",
     &MakeList,
     {8, 439, 718, 148},
     nullptr,
     QT_TRANSLATE_NOOP("kalvora::DownloadPanel", "Загрузки")},
};

}  // namespace

DownloadPanel::DownloadPanel(QWidget* window, DownloadServices services, QLabel* trackName)
    : ControlPanel(window, "DownloadPanel") {
  MakeControls(kControls);
  DownloadView = Control<QTreeWidget>("DownloadView");
  DownloadView->setColumnCount(2);
  SetColumn(DownloadView, 0, QCoreApplication::translate("kalvora::DownloadPanel", "Имя песни"), 0,
            500, false);
  SetColumn(DownloadView, 1, QCoreApplication::translate("kalvora::DownloadPanel", "Статус"), 8,
            214, true);
  KeepColumnBalanced(DownloadView, 500);
  StatusPopUp = new QMenu(this);
  SetGivenName(StatusPopUp, "StatusPopUp");
  N1 = StatusPopUp->addAction(
      QCoreApplication::translate("kalvora::DownloadPanel", "Скопировать имя музыки"));
  SetGivenName(N1, "N1");

  // Set before `services` is moved into the manager, and replaces whatever the caller had put
  // there.
  services.setRowImage = &SetRowImage;
  downloads_ = std::make_unique<DownloadManager>(DownloadControls{DownloadView, trackName},
                                                 std::move(services));
  connect(N1, &QAction::triggered, this, GuardedSlot([this] { downloads_->N1Click(); }));
  // Qt delivers mouse events to the viewport but key presses to the list itself, so both are
  // watched.
  DownloadView->viewport()->installEventFilter(this);
  DownloadView->installEventFilter(this);
  DownloadView->setToolTip(
      QCoreApplication::translate("kalvora::DownloadPanel",
                                  "%1 — остановить или удалить, %2 или %3 — меню строки")
          .arg(KeyText(QKeySequence(QKeySequence::Delete)), KeyText(QKeySequence(Qt::Key_Menu)),
               KeyText(QKeySequence(Qt::SHIFT | Qt::Key_F10))));
}

// The manager is a member, so it is destroyed before the base class deletes the child controls it
// points to.
DownloadPanel::~DownloadPanel() = default;

bool DownloadPanel::HasRows() const { return DownloadView->topLevelItemCount() > 0; }

// With nothing running there is no question; otherwise any answer but Yes returns false.
bool DownloadPanel::ConfirmQuit() const {
  const int running = downloads_->RunningCount();
  if (running == 0) return true;
  return ShowMessageBox({QStringLiteral("Идут загрузки: ") + QString::number(running) +
                             QStringLiteral(". Закрыть программу?"),
                         QStringLiteral("Вопрос"), MsgIcon::Question, MsgButtons::YesNo}) ==
         MsgAnswer::Yes;
}

void DownloadPanel::ShowList(bool shown) { DownloadView->setVisible(shown); }

void DownloadPanel::PopUpStatusMenu(const QPoint& global) { StatusPopUp->popup(global); }

std::vector<QWidget*> DownloadPanel::TabStops() const { return {DownloadView}; }

// True means the key is used up and the list never sees it. The keypad flag is masked out so that
// it cannot spoil the exact modifier comparison; Ctrl+Menu, for example, still falls through to
// the list.
bool DownloadPanel::RowKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if (key->matches(QKeySequence::Delete)) {
    Guarded([this] { downloads_->DownloadViewDelete(); });
    return true;
  }
  if ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
      (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
    // From the keyboard the menu belongs to the current row, where it opens.
    if (QTreeWidgetItem* row = DownloadView->currentItem()) {
      // visualItemRect answers in viewport coordinates, which is what DownloadViewContextMenu
      // takes.
      const QPoint at = DownloadView->visualItemRect(row).center();
      Guarded([this, at] { downloads_->DownloadViewContextMenu(at); });
    }
    // Used up even when no row is current, and then no menu opens.
    return true;
  }
  return false;
}

bool DownloadPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DownloadView && RowKey(event)) return true;
  if (watched == DownloadView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const bool handled = ControlPanel::eventFilter(watched, event);
    // Queued, so the manager acts only after the list has finished with the event; the call is
    // dropped if the panel is gone by then.
    QMetaObject::invokeMethod(this, GuardedSlot([this] { downloads_->DownloadViewDblClick(); }),
                              Qt::QueuedConnection);
    return handled;
  }
  return ControlPanel::eventFilter(watched, event);
}

}  // namespace kalvora
