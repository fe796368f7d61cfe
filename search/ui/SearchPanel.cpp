#include "search/ui/SearchPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "base/ui/ErrorHandling.h"
#include "base/ui/KeyTips.h"
#include "base/ui/Pictures.h"
#include "search/ui/HistoryCompletion.h"
#include "search/ui/NamedComboBox.h"

namespace kalvora {
namespace {

const ControlRow kControls[] = {
    {"SearchGroupBox",
     &Make<QGroupBox>,
     {8, 8, 714, 57},
     QT_TRANSLATE_NOOP("kalvora::SearchPanel", "Имя песни")},
    {"SearchBox",
     &Make<NamedComboBox>,
     {16, 23, 664, 22},
     nullptr,
     QT_TRANSLATE_NOOP("kalvora::SearchPanel", "Поиск"),
     "SearchGroupBox"},
    {"ScanBtn",
     &Make<QToolButton>,
     {675, 23, 23, 22},
     nullptr,
     QT_TRANSLATE_NOOP("kalvora::SearchPanel", "Найти"),
     "SearchGroupBox"},
};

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

}  // namespace

SearchPanel::SearchPanel(QWidget* window, SearchServices services, QTreeWidget* results,
                         QLabel* status)
    : ControlPanel(window, "SearchPanel"), results_(results) {
  MakeControls(kControls);
  SearchBox = Control<QComboBox>("SearchBox");
  ScanBtn = Control<QToolButton>("ScanBtn");
  SearchBox->setEditable(true);
  SearchBox->setInsertPolicy(QComboBox::NoInsert);
  SearchBox->setMaxVisibleItems(25);
  SearchBox->setCurrentIndex(-1);
  // So is the text field inside the box, which a screen reader meets first:
  // it has the keyboard while one types.
  SearchBox->lineEdit()->setAccessibleName(SearchBox->accessibleName());
  new HistoryCompletion(SearchBox);
  ScanBtn->setIcon(QIcon(ButtonGlyph(Glyph::Search, 16)));
  SearchBox->setToolTip(WithKeys(QCoreApplication::translate("kalvora::SearchPanel", "Имя песни"),
                                 {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::Key_F3)}));
  ScanBtn->setToolTip(WithKeys(QCoreApplication::translate("kalvora::SearchPanel", "Найти"),
                               {QKeySequence(Qt::Key_Return)}));
  AllowSearching(false);

  services.words.SearchBox = SearchBox;
  driver_ = std::make_unique<SearchDriver>(SearchControls{SearchBox, ScanBtn, results, status},
                                           std::move(services));
  // A key reaches the box itself (the focus widget), which hands it to its
  // line edit past that one's filters; one sent to the line edit alone
  // (the suggestion list does that) is seen there.
  SearchBox->installEventFilter(this);
  SearchBox->lineEdit()->installEventFilter(this);
  connect(ScanBtn, &QToolButton::clicked, this, GuardedSlot([this] { driver_->ScanBtnClick(); }));
}

SearchPanel::~SearchPanel() = default;

void SearchPanel::AllowSearching(bool allowed) {
  SearchBox->setEnabled(allowed);
  ScanBtn->setEnabled(allowed);
  if (!allowed) return;
  // The window's first focus goes to the first control that takes it from
  // the keyboard, the empty result list: text typed there is lost.
  QWidget* const focus = SearchBox->window()->focusWidget();
  if (!focus || (focus == results_ && results_->topLevelItemCount() == 0))
    SearchBox->setFocus(Qt::OtherFocusReason);
}

QString SearchPanel::Text() const { return SearchBox->currentText(); }

void SearchPanel::FocusSearch() {
  SearchBox->setFocus(Qt::ShortcutFocusReason);
  SearchBox->lineEdit()->selectAll();
}

std::vector<QWidget*> SearchPanel::TabStops() const { return {SearchBox, ScanBtn}; }

std::vector<std::string> SearchPanel::HistoryEntries() const {
  std::vector<std::string> entries;
  entries.reserve(static_cast<size_t>(SearchBox->count()));
  for (int i = 0; i < SearchBox->count(); ++i)
    entries.push_back(SearchBox->itemText(i).toStdString());
  return entries;
}

void SearchPanel::SetHistory(const QStringList& entries) {
  KeepEditText keep(SearchBox);
  SearchBox->clear();
  SearchBox->addItems(entries);
}

void SearchPanel::AddHistoryEntry(const QString& entry, bool dropOldest) {
  KeepEditText keep(SearchBox);
  if (dropOldest) SearchBox->removeItem(0);
  SearchBox->addItem(entry);
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == SearchBox || watched == SearchBox->lineEdit()) &&
      event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Guarded([this] { driver_->SearchBoxKeyPress(QChar(13)); });
      return true;
    }
  }
  return ControlPanel::eventFilter(watched, event);
}

}  // namespace kalvora
