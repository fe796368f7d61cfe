#pragma once
#include <QChar>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "net/HttpClient.h"
#include "search/ui/ServiceWords.h"

class QComboBox;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalvora {

struct ConnectionSettings;
struct ProgramState;
struct SettingsValues;
class LiveSettings;

// The main window's controls a search works with.
struct SearchControls {
  QComboBox* SearchBox = nullptr;
  QToolButton* ScanBtn = nullptr;
  QTreeWidget* MusicView = nullptr;
  QLabel* StatusPanel0 = nullptr;
};

// What a search uses beyond its controls.
struct SearchServices {
  ProgramState* state = nullptr;
  const ConnectionSettings* connection = nullptr;
  // `length` and `range` are read from here at each search.
  const LiveSettings* settings = nullptr;
  // Fetches a page while window events keep running; errors are thrown.
  std::function<HttpPage(const std::string& url)> fetchPage;
  // Cuts off the running fetchPage, which then throws.
  std::function<void()> cancelFetch;
  // Sets a row's icon from the program's row pictures.
  std::function<void(QTreeWidgetItem* row, int image)> setRowImage;
  // Adds a searched text to the search history.
  std::function<void(const QString& text)> addToHistory;
  // Start and stop the size probers of the result list.
  std::function<void()> startSoundInfo;
  std::function<void()> stopSoundInfo;
  // The service words typed into the same box.
  ServiceWordTargets words;
};

// The search box's side of a search: service words or pages of results.
class SearchDriver {
 public:
  SearchDriver(SearchControls controls, SearchServices services);
  // A second click while a search runs cancels it.
  void ScanBtnClick();
  // Enter searches; Escape (wherever the keyboard is while the box is
  // held for a search) cancels a running one.
  void SearchBoxKeyPress(QChar key);
  void CancelSearch();
  void ScanEx();
  void Scan();
  // A search is under way (its pages are being fetched).
  bool Scanning() const { return scanning_; }

 private:
  void SetStatus(const QString& text);
  // The result page at `offset` of the search box's text, as lines.
  std::vector<std::string> FetchLines(int offset);
  void Parse(const std::vector<std::string>& lines);
  const SettingsValues& Settings() const;

  SearchControls controls_;
  SearchServices services_;
  bool scanning_ = false;
  bool cancelled_ = false;
};

}  // namespace kalvora
