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
#include <QSlider>
#include <QTextEdit>
#include <QTreeWidget>
#include <utility>

#include "base/ui/ErrorHandling.h"

namespace kalvora {
namespace {

// Where Space and Enter mean typing, not the player.
bool IsTextBox(const QWidget* widget) {
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
      qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
    return true;
  const auto* box = qobject_cast<const QComboBox*>(widget);
  return box && box->isEditable();
}

QString Keys(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); }

void NameKeys(QWidget* control, const QString& tip, const QString& keys) {
  if (control) control->setToolTip(WithKeys(tip, keys));
}

}  // namespace

QString WithKeys(const QString& tip, const QString& keys) {
  return tip + QStringLiteral(" (") + keys + QLatin1Char(')');
}

MainKeys::MainKeys(MainKeysControls controls, MainKeysActions actions)
    : controls_(std::move(controls)), actions_(std::move(actions)) {
  QWidget* before = nullptr;
  for (QWidget* control : controls_.tabOrder) {
    control->setFocusPolicy(Qt::StrongFocus);
    if (before) QWidget::setTabOrder(before, control);
    before = control;
  }
  // Typing at start goes into the search box, not the empty list.
  controls_.searchBox->setFocus(Qt::OtherFocusReason);

  AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { FocusSearch(); });
  AddShortcut(QKeySequence(Qt::Key_F3), [this] { FocusSearch(); });
  AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right), actions_.next);
  AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left), actions_.previous);
  AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), actions_.mute);
  NameKeysInTooltips();
  // Seen before the focus widget sees it, wherever in the window it is.
  qApp->installEventFilter(this);
}

MainKeys::~MainKeys() { qApp->removeEventFilter(this); }

void MainKeys::AddShortcut(const QKeySequence& keys, std::function<void()> action) {
  auto* shortcut = new QShortcut(keys, controls_.window);
  shortcut->setContext(Qt::WindowShortcut);
  connect(shortcut, &QShortcut::activated, this,
          [action = std::move(action)] { Guarded([&] { action(); }); });
  shortcuts_.push_back(shortcut);
}

void MainKeys::NameKeysInTooltips() {
  const QString enter = Keys(QKeySequence(Qt::Key_Return));
  const QString space = Keys(QKeySequence(Qt::Key_Space));
  NameKeys(controls_.searchBox, tr("Имя песни"),
           Keys(QKeySequence(Qt::CTRL | Qt::Key_F)) + QStringLiteral(", ") +
               Keys(QKeySequence(Qt::Key_F3)));
  NameKeys(controls_.searchButton, tr("Найти"), enter);
  NameKeys(controls_.playButton, tr("Играть или пауза"), space);
  NameKeys(controls_.previousButton, tr("Предыдущая"), Keys(QKeySequence(Qt::CTRL | Qt::Key_Left)));
  NameKeys(controls_.nextButton, tr("Следующая"), Keys(QKeySequence(Qt::CTRL | Qt::Key_Right)));
  NameKeys(controls_.muteButton, tr("Без звука"), Keys(QKeySequence(Qt::CTRL | Qt::Key_M)));
  NameKeys(controls_.volume, tr("Громкость"), tr("стрелки: по %1").arg(kVolumeStep));
  NameKeys(controls_.seekBar, tr("Позиция"), tr("стрелки: по %1 с").arg(kSeekSeconds));
  controls_.results->setToolTip(
      tr("%1 — играть, %2 — загрузить").arg(enter, Keys(QKeySequence(Qt::CTRL | Qt::Key_Return))));
  controls_.downloads->setToolTip(tr("%1 — остановить или удалить, %2 или %3 — меню строки")
                                      .arg(Keys(QKeySequence(QKeySequence::Delete)),
                                           Keys(QKeySequence(Qt::Key_Menu)),
                                           Keys(QKeySequence(Qt::SHIFT | Qt::Key_F10))));
}

void MainKeys::FocusSearch() {
  controls_.searchBox->setFocus(Qt::ShortcutFocusReason);
  if (QLineEdit* edit = controls_.searchBox->lineEdit()) edit->selectAll();
}

bool MainKeys::Inside(QObject* object) const {
  auto* widget = qobject_cast<QWidget*>(object);
  return widget && widget->window() == controls_.window;
}

bool MainKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget() &&
      Inside(watched)) {
    bool handled = false;
    Guarded([&] {
      handled = KeyPress(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    });
    if (handled) return true;
  }
  return QObject::eventFilter(watched, event);
}

void MainKeys::DownloadRowMenu() {
  // From the keyboard the menu belongs to the current row, where it opens.
  if (QTreeWidgetItem* row = controls_.downloads->currentItem())
    actions_.downloadMenu(controls_.downloads->visualItemRect(row).center());
}

bool MainKeys::KeyPress(QWidget* target, QKeyEvent* key) {
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (key->key() == Qt::Key_Space && modifiers == Qt::NoModifier) {
    if (IsTextBox(target) || qobject_cast<QAbstractButton*>(target)) return false;
    if (!key->isAutoRepeat()) actions_.playButton();
    return true;
  }
  if (enter && modifiers == Qt::NoModifier) {
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
      button->click();
      return true;
    }
  }
  if (target == controls_.downloads &&
      ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
       (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier))) {
    DownloadRowMenu();
    return true;
  }
  if (target == controls_.results && enter) {
    if (modifiers == Qt::NoModifier) actions_.rowEnter();
    if (modifiers == Qt::ControlModifier) actions_.rowCtrlEnter();
    return modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier;
  }
  if (modifiers != Qt::NoModifier) return false;
  const int step = key->key() == Qt::Key_Right || key->key() == Qt::Key_Up    ? 1
                   : key->key() == Qt::Key_Left || key->key() == Qt::Key_Down ? -1
                                                                              : 0;
  if (target == controls_.seekBar && step != 0) {
    actions_.seekBy(step * kSeekSeconds);
    return true;
  }
  if (target == controls_.volume && step != 0) {
    controls_.volume->setValue(controls_.volume->value() + step * kVolumeStep);
    return true;
  }
  if (target == controls_.downloads && key->matches(QKeySequence::Delete)) {
    actions_.downloadDelete();
    return true;
  }
  return false;
}

}  // namespace kalvora
