#include "base/ui/ToolTips.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

namespace kalvora {
namespace {

enum class Tip { CutText, Name };

// Answers the tooltip events of the controls it watches; asked afresh each
// time, since the texts and names change.
class TipFilter final : public QObject {
 public:
  TipFilter(QObject* parent, Tip tip) : QObject(parent), tip_(tip) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* widget = static_cast<QWidget*>(watched);
    QString text;
    if (tip_ == Tip::Name) {
      text = widget->accessibleName();
    } else if (auto* label = qobject_cast<QLabel*>(widget);
               label && label->fontMetrics().horizontalAdvance(label->text()) >
                            label->contentsRect().width()) {
      text = label->text();
    }
    if (text.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, widget);
    }
    return true;
  }

 private:
  Tip tip_;
};

}  // namespace

void TipWhenCut(QLabel* label) { label->installEventFilter(new TipFilter(label, Tip::CutText)); }

void TipWithName(QWidget* control) {
  control->installEventFilter(new TipFilter(control, Tip::Name));
}

}  // namespace kalvora
