#include "search/ui/NamedComboBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLatin1StringView>
#include <QLineEdit>

namespace kalvora {
namespace {

// The box as a combo box: its suggestion list and its text field as
// children, the text as its value, opening the list as its action; the name
// is the widget's accessible name.
class NamedComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit NamedComboBoxAccessible(QComboBox* box)
      : QAccessibleWidget(box, QAccessible::ComboBox) {}

  int childCount() const override { return Box()->lineEdit() ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(Box()->view());
    if (index == 1 && Box()->lineEdit())
      return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (child->object() == Box()->view()) return 0;
    if (Box()->lineEdit() && child->object() == Box()->lineEdit()) return 1;
    return -1;
  }

  // The box is the focus proxy of its text field, which therefore never
  // has the focus itself; it is where the typing goes all the same.
  QAccessibleInterface* focusChild() const override {
    if (Box()->lineEdit() && Box()->hasFocus()) return child(1);
    return QAccessibleWidget::focusChild();
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Box()->currentText();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = Box()->view()->isVisible();
    s.editable = Box()->isEditable();
    return s;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

  void doAction(const QString& name) override {
    if (name != showMenuAction() && name != pressAction()) {
      QAccessibleWidget::doAction(name);
    } else if (Box()->view()->isVisible()) {
      Box()->hidePopup();
    } else {
      Box()->showPopup();
    }
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* NamedComboBoxFactory(const QString& className, QObject* object) {
  if (object && object->isWidgetType() &&
      className == QLatin1StringView(NamedComboBox::staticMetaObject.className())) {
    return new NamedComboBoxAccessible(static_cast<NamedComboBox*>(object));
  }
  return nullptr;
}

}  // namespace

NamedComboBox::NamedComboBox(QWidget* parent) : QComboBox(parent) {
  // Installed once however many boxes there are: Qt keeps no factory twice.
  QAccessible::installFactory(&NamedComboBoxFactory);
}

}  // namespace kalvora
