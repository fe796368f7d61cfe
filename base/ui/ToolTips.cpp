#include "base/ui/ToolTips.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

namespace kalvora {
namespace {

// Answers the tooltip events of the label it watches; asked afresh each
// time, since the text changes.
class TipFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* label = static_cast<QLabel*>(watched);
    if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width()) {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), label->text(), label);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
};

}  // namespace

void TipWhenCut(QLabel* label) { label->installEventFilter(new TipFilter(label)); }

}  // namespace kalvora
