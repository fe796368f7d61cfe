#include "search/ui/SearchDriver.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/ProgramState.h"
#include "base/Settings.h"
#include "base/SizeText.h"
#include "base/TextLines.h"
#include "base/TimeText.h"
#include "base/ui/MessageBoxes.h"
#include "net/ConnectionSettings.h"
#include "net/TransferFailure.h"
#include "search/core/MusicListParser.h"
#include "search/core/QueryEncoding.h"
#include "search/core/SearchPaging.h"

namespace kalvora {
namespace {

// Holds the search box disabled for one search (the search button stays,
// to cancel it). Leaving the scope, by the end of the search or by an error
// on its way to the handler, gives it back, so a failed page does not lock
// searching for the rest of the run.
//
// A search typed into the box leaves the keyboard there for the next query.
// The box lets go of the focus before it is disabled, so that the focus is
// not passed on to the next control in the tab order: whatever holds it when
// the search ends was then chosen by the user meanwhile, and keeps it.
class ScanningScope {
 public:
  ScanningScope(const SearchControls& controls, bool& scanning)
      : controls_(controls), scanning_(scanning) {
    scanning_ = true;
    QWidget* const box = controls_.SearchBox;
    QWidget* const focus = box->window()->focusWidget();
    focusBack_ = focus == nullptr || focus == box || box->isAncestorOf(focus);
    if (focusBack_ && focus) focus->clearFocus();
    controls_.SearchBox->setEnabled(false);
  }
  ~ScanningScope() {
    controls_.SearchBox->setEnabled(true);
    if (focusBack_ && !controls_.SearchBox->window()->focusWidget())
      controls_.SearchBox->setFocus(Qt::OtherFocusReason);
    scanning_ = false;
  }
  ScanningScope(const ScanningScope&) = delete;
  ScanningScope& operator=(const ScanningScope&) = delete;

 private:
  const SearchControls& controls_;
  bool& scanning_;
  bool focusBack_ = false;
};

}  // namespace

SearchDriver::SearchDriver(SearchControls controls, SearchServices services)
    : controls_(controls), services_(std::move(services)) {}

const SettingsValues& SearchDriver::Settings() const { return services_.settings->Values(); }

void SearchDriver::ScanBtnClick() {
  if (scanning_) {
    CancelSearch();
    return;
  }
  ScanEx();
}

void SearchDriver::SearchBoxKeyPress(QChar key) {
  if (key == QChar(13)) ScanEx();
  if (key == QChar(27)) CancelSearch();
}

void SearchDriver::CancelSearch() {
  if (!scanning_ || cancelled_) return;
  cancelled_ = true;
  if (services_.cancelFetch) services_.cancelFetch();
}

void SearchDriver::ScanEx() {
  ProgramState& state = *services_.state;
  const QString text = controls_.SearchBox->currentText();
  if (text.isEmpty() || scanning_) return;
  if (state.SoundInfoRunning != 0) services_.stopSoundInfo();
  if (RunServiceWord(services_.words, text)) return;
  ScanningScope scanning(controls_, scanning_);
  cancelled_ = false;
  services_.addToHistory(text);
  try {
    Scan();
  } catch (...) {
    // A cancelled search, or one the network failed, leaves the list as any
    // failed search does; only an error of the program is one for the
    // report window.
    if (cancelled_) {
      SetStatus(QCoreApplication::translate("kalvora::SearchDriver", "Поиск отменён"));
      return;
    }
    const std::optional<std::string> reason = TransferFailureText(std::current_exception());
    if (!reason) throw;
    ShowMessageBox({QCoreApplication::translate("kalvora::SearchDriver", "Поиск не удался. ") +
                        QString::fromStdString(*reason),
                    QCoreApplication::translate("kalvora::SearchDriver", "Ошибка"), MsgIcon::Error,
                    MsgButtons::Ok});
  }
}

void SearchDriver::SetStatus(const QString& text) { controls_.StatusPanel0->setText(text); }

std::vector<std::string> SearchDriver::FetchLines(int offset) {
  // A cancel that came between two pages (a page being parsed) ends the
  // search before the next one is asked for.
  if (cancelled_) throw std::runtime_error("search cancelled");
  // The box is disabled during the search, so its text is the one searched.
  const std::string query = SearchQueryText(controls_.SearchBox->currentText().toStdString());
  return SplitLines(
      services_.fetchPage(SearchPageUrl(services_.connection->SearchHost, query, offset)).Text());
}

void SearchDriver::Parse(const std::vector<std::string>& lines) {
  ParsMusicList(lines, *services_.state, Settings().length, services_.connection->FileHostPattern);
}

void SearchDriver::Scan() {
  ProgramState& state = *services_.state;
  // One removal of all rows, so the list re-balances its column once.
  qDeleteAll(controls_.MusicView->invisibleRootItem()->takeChildren());
  state.MusicCount = 0;

  try {
    SetStatus(QCoreApplication::translate("kalvora::SearchDriver", "Загрузка списка..."));
    std::vector<std::string> lines = FetchLines(0);
    SetStatus(QCoreApplication::translate("kalvora::SearchDriver", "Обработка списка..."));
    Parse(lines);

    const int pages = FurtherPageCount(Settings().range, state.TotalMusicCount);
    for (int k = 1; k <= pages; ++k) {
      SetStatus(QCoreApplication::translate("kalvora::SearchDriver", "Обработка списка %1%...")
                    .arg(SearchPercent(k, pages)));
      lines = FetchLines(k * kTracksPerPage);
      Parse(lines);
    }
  } catch (...) {
    // A failed search shows no rows, so the table holds none either: the
    // tracks parsed before the failure would otherwise be played by the
    // next button, auto-advance and the media controls without a row.
    state.MusicCount = 0;
    throw;
  }

  SetStatus(QCoreApplication::translate("kalvora::SearchDriver", "Вывод информации..."));
  QList<QTreeWidgetItem*> rows;
  rows.reserve(state.MusicCount);
  for (int32_t i = 0; i < state.MusicCount; ++i) {
    const TMusic& music = state.MusicTable[static_cast<size_t>(i)];
    auto* row = new QTreeWidgetItem(QStringList{
        QString::fromStdString(music.Name), QString::fromStdString(SecToTime(music.Length)),
        QLatin1String(kUnknownSizeText), QLatin1String(kUnknownBitrateText)});
    services_.setRowImage(row, 2);
    for (int column = 1; column <= 3; ++column) row->setTextAlignment(column, Qt::AlignCenter);
    rows.append(row);
  }
  controls_.MusicView->addTopLevelItems(rows);

  services_.startSoundInfo();
  SetStatus(QCoreApplication::translate("kalvora::SearchDriver", "Найдено: %1")
                .arg(controls_.MusicView->topLevelItemCount()));
}

}  // namespace kalvora
