#pragma once
// Tooltips where a control cannot say it all on screen: the whole text of a
// label whose text is cut, and the name a screen reader reads for a control
// that shows only a picture (which may change, as the play button's does).
class QLabel;
class QWidget;

namespace kalvora {

// Shows the label's whole text when it does not fit the label.
void TipWhenCut(QLabel* label);
// Shows the control's accessible name.
void TipWithName(QWidget* control);

}  // namespace kalvora
