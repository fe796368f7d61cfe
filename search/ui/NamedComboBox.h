#pragma once
// An editable combo box that a screen reader announces by its accessible
// name whatever text it holds. Qt's own accessible combo box on Linux gives
// the typed text as the name, so a box with a query in it would be read out
// as that query, and the user could no longer tell which box it is.
#include <QComboBox>

namespace kalvora {

class NamedComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit NamedComboBox(QWidget* parent = nullptr);
};

}  // namespace kalvora
