#pragma once
// A tooltip where a label cannot say it all on screen: the whole text of a
// label whose text is cut.
class QLabel;

namespace kalvora {

// Shows the label's whole text when it does not fit the label.
void TipWhenCut(QLabel* label);

}  // namespace kalvora
