#include "download/ui/DownloadPanel.h"

#include <QEvent>
#include <QMenu>
#include <QTreeWidget>

#include "base/ui/ErrorHandling.h"
#include "base/ui/ListView.h"

namespace kalvora {
namespace {

const ControlRow kControls[] = {
    {"DownloadView", &MakeList, {8, 439, 718, 148}, nullptr, "Загрузки"},
};

}  // namespace

DownloadPanel::DownloadPanel(QWidget* window, DownloadServices services, QLabel* trackName)
    : ControlPanel(window, "DownloadPanel") {
  MakeControls(kControls);
  DownloadView = Control<QTreeWidget>("DownloadView");
  DownloadView->setColumnCount(2);
  SetColumn(DownloadView, 0, QStringLiteral("Имя песни"), 0, 500, false);
  SetColumn(DownloadView, 1, QStringLiteral("Статус"), 8, 214, true);
  KeepColumnBalanced(DownloadView, 8, 500);
  StatusPopUp = new QMenu(this);
  SetGivenName(StatusPopUp, "StatusPopUp");
  N1 = StatusPopUp->addAction(QStringLiteral("Скопировать имя музыки"));
  SetGivenName(N1, "N1");

  services.setRowImage = &SetRowImage;
  downloads_ = std::make_unique<DownloadManager>(DownloadControls{DownloadView, trackName},
                                                 std::move(services));
  connect(N1, &QAction::triggered, this, GuardedSlot([this] { downloads_->N1Click(); }));
  DownloadView->viewport()->installEventFilter(this);
}

DownloadPanel::~DownloadPanel() = default;

bool DownloadPanel::HasRows() const { return DownloadView->topLevelItemCount() > 0; }

void DownloadPanel::ShowList(bool shown) { DownloadView->setVisible(shown); }

void DownloadPanel::PopUpStatusMenu(const QPoint& global) { StatusPopUp->popup(global); }

bool DownloadPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DownloadView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const bool handled = ControlPanel::eventFilter(watched, event);
    QMetaObject::invokeMethod(this, GuardedSlot([this] { downloads_->DownloadViewDblClick(); }),
                              Qt::QueuedConnection);
    return handled;
  }
  return ControlPanel::eventFilter(watched, event);
}

}  // namespace kalvora
