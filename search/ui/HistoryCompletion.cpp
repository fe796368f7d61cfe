#include "search/ui/HistoryCompletion.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace kalvora {

HistoryCompletion::HistoryCompletion(QComboBox* box)
    : QObject(box),
      box_(box),
      edit_(box->lineEdit()),
      completer_(new QCompleter(box->model(), this)) {
  setObjectName(QStringLiteral("HistoryCompletion"));
  completer_->setObjectName(QStringLiteral("SearchCompleter"));
  completer_->setCompletionColumn(box->modelColumn());
  completer_->setCompletionMode(QCompleter::PopupCompletion);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  completer_->setFilterMode(Qt::MatchStartsWith);
  completer_->setModelSorting(QCompleter::UnsortedModel);
  // The box's own completer would complete on its own terms; this one is
  // driven from here, so that the list and the in-place part agree.
  box->setCompleter(nullptr);
  completer_->setWidget(edit_);

  // Keys reach the box (the focus widget), which hands them to its line
  // edit past that one's filters; the line edit is watched as well for keys
  // sent to it alone.
  box_->installEventFilter(this);
  edit_->installEventFilter(this);
  completer_->popup()->installEventFilter(this);
  connect(edit_, &QLineEdit::textEdited, this, &HistoryCompletion::TextEdited);
  // Moving through the list puts the entry into the box; choosing one
  // keeps it there.
  connect(completer_, qOverload<const QString&>(&QCompleter::highlighted), edit_,
          &QLineEdit::setText);
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), edit_,
          &QLineEdit::setText);
}

bool HistoryCompletion::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  erasing_ = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
  if (watched == completer_->popup() &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    // The list hands keys straight to the box, past the box's filters; Enter
    // must reach them to start the search.
    completer_->popup()->hide();
    QCoreApplication::sendEvent(edit_, event);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void HistoryCompletion::TextEdited(const QString& text) {
  if (text.isEmpty()) {
    completer_->popup()->hide();
    return;
  }
  completer_->setCompletionPrefix(text);
  if (completer_->completionCount() == 0) {
    completer_->popup()->hide();
    return;
  }
  ShowSuggestions();
  if (erasing_ || edit_->hasSelectedText() || edit_->cursorPosition() != text.size()) return;
  completer_->setCurrentRow(0);
  const QString first = completer_->currentCompletion();
  if (first.size() <= text.size()) return;
  edit_->setText(text + first.mid(text.size()));
  edit_->setSelection(text.size(), static_cast<int>(first.size() - text.size()));
}

void HistoryCompletion::ShowSuggestions() {
  // As wide as the whole box, under it.
  const QPoint origin = edit_->mapFrom(box_, QPoint(0, 0));
  completer_->complete(QRect(origin, box_->size()));
  completer_->popup()->setCurrentIndex({});
}

}  // namespace kalvora
