#pragma once
// Suggestions from the search history while the user types in the search
// box: a list of the entries that begin with the typed text (letter case
// aside), in history order, and the text completed in place with the first
// of them, the added part selected so that typing on replaces it.
#include <QObject>

class QComboBox;
class QCompleter;
class QLineEdit;

namespace kalvora {

class HistoryCompletion : public QObject {
  Q_OBJECT
 public:
  // Takes over completion for the editable `box` and lives as its child.
  explicit HistoryCompletion(QComboBox* box);

  QCompleter* Completer() const { return completer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TextEdited(const QString& text);
  void ShowSuggestions();

  QComboBox* box_;
  QLineEdit* edit_;
  QCompleter* completer_;
  // The last key erased text: no completion is added then, or the erased
  // part would come straight back.
  bool erasing_ = false;
};

}  // namespace kalvora
