// The search history: the items of the main window's search box, read from
// the file when the window is first shown and written when it closes.
#include <QLineEdit>

#include "app/core/HistoryFile.h"
#include "app/ui/MainForm.h"

namespace kalvora {
namespace {

// Adding the first item to an empty box, or removing the current one,
// would make the box select an item and show its text; the history never
// changes what the user sees in the edit field.
class KeepEditText {
 public:
  explicit KeepEditText(QComboBox* box)
      : box_(box),
        text_(box->lineEdit()->text()),
        cursor_(box->lineEdit()->cursorPosition()),
        selectionStart_(box->lineEdit()->selectionStart()),
        selectionLength_(box->lineEdit()->selectionLength()) {}
  ~KeepEditText() {
    box_->setCurrentIndex(-1);
    QLineEdit* edit = box_->lineEdit();
    if (edit->text() != text_) edit->setText(text_);
    if (selectionStart_ >= 0) {
      edit->setSelection(selectionStart_, selectionLength_);
    } else {
      edit->setCursorPosition(cursor_);
    }
  }
  KeepEditText(const KeepEditText&) = delete;
  KeepEditText& operator=(const KeepEditText&) = delete;

 private:
  QComboBox* box_;
  QString text_;
  int cursor_;
  int selectionStart_;
  int selectionLength_;
};

std::vector<std::string> Entries(const QComboBox* box) {
  std::vector<std::string> entries;
  entries.reserve(static_cast<size_t>(box->count()));
  for (int i = 0; i < box->count(); ++i) entries.push_back(box->itemText(i).toStdString());
  return entries;
}

}  // namespace

void TMainForm::LiteHistLoad() {
  // An unreadable file throws before anything changes: the history then
  // counts as not loaded and is not written at close.
  const std::optional<HistoryText> file = LoadHistoryFile(HistoryFilePath(State.DataFolder));
  QStringList items;
  if (file) {
    items.reserve(static_cast<qsizetype>(file->entries.size()));
    for (const auto& entry : file->entries) items.push_back(QString::fromStdString(entry));
  }
  {
    KeepEditText keep(SearchBox);
    SearchBox->clear();
    SearchBox->addItems(items);
  }
  HistoryEncoding = file ? file->encoding : TextEncoding::Ansi;
  HistoryLoaded = true;
}

void TMainForm::LiteHistAdd(const QString& name) {
  std::vector<std::string> entries = Entries(SearchBox);
  const HistoryChange change = AddToHistory(entries, name.toStdString());
  if (!change.added) return;
  KeepEditText keep(SearchBox);
  if (change.droppedOldest) SearchBox->removeItem(0);
  SearchBox->addItem(name);
}

void TMainForm::LiteHistSave() {
  SaveHistoryFile(HistoryFilePath(State.DataFolder),
                  HistoryText{Entries(SearchBox), HistoryEncoding});
}

}  // namespace kalvora
