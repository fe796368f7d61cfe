/*
 * Gives the main window its keyboard: the tab order, the window-wide shortcuts, and the plain
 * Space and Enter keys. Shortcuts go through QShortcut, while Space and Enter are caught by an
 * event filter on the whole application, which passes them to KeyPress before the focused widget
 * sees them. KeyPress returns true to swallow a key and false to let the widget handle it as
 * usual.
 */
#include "app/ui/MainKeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <utility>

#include "base/ui/ErrorHandling.h"

namespace kalvora {
namespace {

// Where Space means typing, not the player.
bool IsTextBox(const QWidget* widget) {
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
      qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
    return true;
  const auto* box = qobject_cast<const QComboBox*>(widget);
  // A combo box that can't be edited takes no typing, so Space there still works the player.
  return box && box->isEditable();
}

}  // namespace

MainKeys::MainKeys(QWidget* window, std::vector<QWidget*> tabOrder, MainKeysActions actions)
    : window_(window), actions_(std::move(actions)) {
  QWidget* before = nullptr;
  // setTabOrder links only two widgets at a time, so the chain is built pair by pair in the order
  // given.
  for (QWidget* control : tabOrder) {
    control->setFocusPolicy(Qt::StrongFocus);
    if (before) QWidget::setTabOrder(before, control);
    before = control;
  }
  // Typing at start goes into the first control (the search box), not the
  // empty list.
  if (!tabOrder.empty()) tabOrder.front()->setFocus(Qt::OtherFocusReason);

  AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), actions_.focusSearch);
  AddShortcut(QKeySequence(Qt::Key_F3), actions_.focusSearch);
  AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right), actions_.next);
  AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left), actions_.previous);
  AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), actions_.mute);
  // Seen before the focus widget sees it, wherever in the window it is.
  qApp->installEventFilter(this);
}

MainKeys::~MainKeys() { qApp->removeEventFilter(this); }

void MainKeys::AddShortcut(const QKeySequence& keys, std::function<void()> action) {
  auto* shortcut = new QShortcut(keys, window_);
  shortcut->setContext(Qt::WindowShortcut);
  connect(shortcut, &QShortcut::activated, this, GuardedSlot(std::move(action)));
}

bool MainKeys::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees events for every object, and an ignored key is sent on to the parent widgets.
  // Accepting only the focus widget keeps one press from being handled again on the way up.
  if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() == window_) {
      bool handled = false;
      Guarded([&] { handled = KeyPress(widget, static_cast<QKeyEvent*>(event)); });
      if (handled) return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool MainKeys::KeyPress(QWidget* target, QKeyEvent* key) {
  // The keypad flag is dropped so that Enter on the keypad counts as a plain key.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier) return false;
  auto* button = qobject_cast<QAbstractButton*>(target);
  if (key->key() == Qt::Key_Space) {
    if (IsTextBox(target) || button) return false;
    // A held Space toggles playback once. The repeats are still swallowed, or they would reach the
    // focused widget.
    if (!key->isAutoRepeat()) actions_.playButton();
    return true;
  }
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && button) {
    button->click();
    return true;
  }
  return false;
}

}  // namespace kalvora
