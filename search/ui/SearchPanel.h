#pragma once
// The search's room of the main window: the group box with the search box
// (its history completion) and the search button, and the driver that runs
// a search from them. The rest of the program reaches it through the few
// methods below, never through its controls.
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "base/ui/ControlTable.h"
#include "search/ui/SearchDriver.h"

class QComboBox;
class QLabel;
class QToolButton;
class QTreeWidget;

namespace kalvora {

class SearchPanel final : public ControlPanel {
 public:
  // `results` is the list the search fills, `status` the status bar's panel
  // it writes to; `services.words.SearchBox` is filled in here.
  SearchPanel(QWidget* window, SearchServices services, QTreeWidget* results, QLabel* status);
  ~SearchPanel() override;

  // Searching waits for the main window's start-up steps. Once allowed,
  // the keyboard goes to the search box, unless the person has put it
  // somewhere that takes typing.
  void AllowSearching(bool allowed);
  // The text in the search box now.
  QString Text() const;

  // The search history is the box's items, oldest first; changing them
  // never changes what the user sees in the edit field.
  std::vector<std::string> HistoryEntries() const;
  void SetHistory(const QStringList& entries);
  void AddHistoryEntry(const QString& entry, bool dropOldest);

  SearchDriver& Driver() { return *driver_; }

  // The search box takes the keyboard with its text selected (Ctrl+F, F3).
  void FocusSearch();
  // The controls Tab stops at, in order.
  std::vector<QWidget*> TabStops() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* SearchBox;
  QToolButton* ScanBtn;
  QTreeWidget* results_;
  std::unique_ptr<SearchDriver> driver_;
};

}  // namespace kalvora
