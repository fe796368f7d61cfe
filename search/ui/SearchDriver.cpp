#include "search/ui/SearchDriver.h"

#include <QList>
#include <QStringList>
#include <QTreeWidgetItem>
#include <string>
#include <vector>

#include "base/TextLines.h"
#include "base/TextCodec.h"
#include "base/TimeText.h"
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/SettingsForm.h"
#include "listen/ui/SoundInfoControl.h"
#include "search/core/MusicListParser.h"
#include "search/core/QueryEncoding.h"
#include "search/core/SearchPaging.h"
#include "search/ui/ServiceWords.h"

namespace kalvora {
namespace {

// Holds the search controls disabled for one search. Leaving the scope, by
// the end of the search or by an error on its way to the handler, gives them
// back, so a failed page does not lock searching for the rest of the run.
class ScanningScope {
 public:
  explicit ScanningScope(TMainForm& form) : form_(form) {
    form_.State.Scanning = true;
    form_.SearchBox->setEnabled(false);
    form_.ScanBtn->setEnabled(false);
  }
  ~ScanningScope() {
    form_.ScanBtn->setEnabled(true);
    form_.SearchBox->setEnabled(true);
    form_.State.Scanning = false;
  }
  ScanningScope(const ScanningScope&) = delete;
  ScanningScope& operator=(const ScanningScope&) = delete;

 private:
  TMainForm& form_;
};

}  // namespace

void SearchDriver::ScanBtnClick() { ScanEx(); }

void SearchDriver::SearchBoxKeyPress(QChar key) {
  if (key == QChar(13)) ScanEx();
}

void SearchDriver::ScanEx() {
  const QString text = form_.SearchBox->currentText();
  if (text.isEmpty() || form_.State.Scanning) return;
  if (form_.State.SoundInfoRunning != 0) form_.SoundInfo->TerminateGetSoundInfo();
  if (RunServiceWord(form_, text)) return;
  ScanningScope scanning(form_);
  form_.LiteHistAdd(text);
  Scan();
}

void SearchDriver::SetStatus(const QString& text) { form_.StatusPanel0->setText(text); }

std::vector<std::string> SearchDriver::FetchLines(int offset) {
  // The box is disabled during the search, so its text is the one searched.
  const std::string query = EncodeQuery(Utf8ToAnsi(form_.SearchBox->currentText().toStdString()), 1, " ");
  return SplitLines(form_.FetchPage(SearchPageUrl(form_.Connection.SearchHost, query, offset)).Text());
}

void SearchDriver::Parse(const std::vector<std::string>& lines) {
  const bool killByLength = SettingsForm && SettingsForm->KillByLengthBox->isChecked();
  ParsMusicList(lines, form_.State, killByLength, form_.Connection.FileHostPattern);
}

void SearchDriver::Scan() {
  ProgramState& state = form_.State;
  // One removal of all rows, so the list re-balances its column once.
  qDeleteAll(form_.MusicView->invisibleRootItem()->takeChildren());
  state.MusicCount = 0;

  SetStatus(QStringLiteral("Загрузка списка..."));
  std::vector<std::string> lines = FetchLines(0);
  SetStatus(QStringLiteral("Обработка списка..."));
  Parse(lines);

  const int range = SettingsForm ? SettingsForm->MusicCountBox->currentIndex() : 0;
  const int pages = FurtherPageCount(range, state.TotalMusicCount);
  for (int k = 1; k <= pages; ++k) {
    SetStatus(QStringLiteral("Обработка списка %1%...").arg(SearchPercent(k, pages)));
    lines = FetchLines(k * kTracksPerPage);
    Parse(lines);
  }

  SetStatus(QStringLiteral("Вывод информации..."));
  QList<QTreeWidgetItem*> rows;
  rows.reserve(state.MusicCount);
  for (int32_t i = 0; i < state.MusicCount; ++i) {
    const TMusic& music = state.MusicTable[static_cast<size_t>(i)];
    auto* row = new QTreeWidgetItem(QStringList{QString::fromStdString(music.Name),
                                                QString::fromStdString(SecToTime(music.Length)),
                                                QStringLiteral("-.-- MB"), QStringLiteral("--- Kb/s")});
    TMainForm::SetRowImage(row, 2);
    for (int column = 1; column <= 3; ++column) row->setTextAlignment(column, Qt::AlignCenter);
    rows.append(row);
  }
  form_.MusicView->addTopLevelItems(rows);

  form_.SoundInfo->StartSoundInfo();
  SetStatus(QStringLiteral("Найдено: %1").arg(form_.MusicView->topLevelItemCount()));
}

}  // namespace kalvora
