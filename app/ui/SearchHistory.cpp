// The search history: the items of the main window's search box, read from
// the file when the window is first shown and written when it closes.
#include "app/core/HistoryFile.h"
#include "app/ui/MainForm.h"
#include "search/ui/SearchPanel.h"

namespace kalvora {

void TMainForm::LiteHistLoad() {
  // An unreadable file throws before anything changes: the history then
  // counts as not loaded and is not written at close.
  const std::optional<HistoryText> file = LoadHistoryFile(HistoryFilePath(DataFolder));
  QStringList items;
  if (file) {
    items.reserve(static_cast<qsizetype>(file->entries.size()));
    for (const auto& entry : file->entries) items.push_back(QString::fromStdString(entry));
  }
  search_->SetHistory(items);
  HistoryEncoding = file ? file->encoding : TextEncoding::Ansi;
  HistoryLoaded = true;
}

void TMainForm::LiteHistAdd(const QString& name) {
  std::vector<std::string> entries = search_->HistoryEntries();
  const HistoryChange change = AddToHistory(entries, name.toStdString());
  if (!change.added) return;
  search_->AddHistoryEntry(name, change.droppedOldest);
}

void TMainForm::LiteHistSave() {
  SaveHistoryFile(HistoryFilePath(DataFolder),
                  HistoryText{search_->HistoryEntries(), HistoryEncoding});
}

}  // namespace kalvora
