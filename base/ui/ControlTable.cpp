/*
 * Builds a panel's child widgets from a table of rows. MakeControls hands each row to MakeControl,
 * which creates, names, places and captions one widget, then fits the panel to the places gathered
 * on the way.
 */
#include "base/ui/ControlTable.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRegion>

namespace kalvora {

void SetGivenName(QObject* object, const char* name) {
  object->setObjectName(QString::fromLatin1(name));
}

namespace {

void SetCaption(QWidget* control, const QString& caption) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(caption);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(caption);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    group->setTitle(caption);
  }
}

}  // namespace

QWidget* MakeControl(QWidget* parent, const ControlRow& row, const char* context) {
  QWidget* control = row.make(parent);
  SetGivenName(control, row.name);
  control->setGeometry(row.place);
  if (row.caption) SetCaption(control, QCoreApplication::translate(context, row.caption));
  if (row.accessibleName)
    control->setAccessibleName(QCoreApplication::translate(context, row.accessibleName));
  return control;
}

ControlPanel::ControlPanel(QWidget* window, const char* name)
    : QWidget(window), context_(QByteArrayLiteral("kalvora::") + name) {
  SetGivenName(this, name);
}

void ControlPanel::MakeControls(std::span<const ControlRow> rows) {
  QRegion covered;
  for (const ControlRow& row : rows) {
    // The parent is found by its object name among the widgets already made, so its row must stand
    // earlier in the table.
    MakeControl(row.inside ? Control<QWidget>(row.inside) : this, row, context_.constData());
    // A nested row's place is relative to its parent, whose own place already covers it.
    if (!row.inside) covered += row.place;
  }
  // QRect::right() is left + width - 1, hence the + 1: a lone place at x 10, 100 wide, has right
  // 109 and gives a width of 110.
  setGeometry(0, 0, covered.boundingRect().right() + 1, covered.boundingRect().bottom() + 1);
  setMask(covered);
}

}  // namespace kalvora
