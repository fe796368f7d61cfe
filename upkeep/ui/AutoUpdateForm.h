#pragma once
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "upkeep/core/UpdateProgress.h"
#include "upkeep/ui/UpdateServices.h"

namespace kalvora {

class HttpTransfer;

// The update window: downloads the new program file into "Data.tmp" in the
// update's own folder, tests it and hands it to the replacement script.
// What could not be installed (no update key, a program file this user
// cannot replace) is not downloaded at all. An update
// that fails (its download, or a check of the file) says why and closes the
// window, and the program runs on; closing the window oneself ends it.
class TAutoUpdateForm : public QDialog {
  Q_OBJECT
 public:
  // `closeMainWindow` closes the main window, with its saves, once an
  // update has been handed to the replacement script.
  TAutoUpdateForm(UpdateServices services, std::function<void()> closeMainWindow,
                  QWidget* parent = nullptr);
  ~TAutoUpdateForm() override;

  QProgressBar* ProgressBar = nullptr;
  QLabel* ProgressLabel = nullptr;
  QLabel* TimeLabel = nullptr;
  QLabel* TimeToEndLabel = nullptr;
  QTimer* check = nullptr;

  void FormShow();
  void FormClose();
  void checkTimer();
  void Download();
  void HTTPWorkBegin(int64_t total);
  void HTTPWork(int64_t received);

  // What the window does to the world outside it. Tests replace these to
  // watch the effects instead of suffering them.
  struct Effects {
    // Closing the window ends the process at once, without the saves.
    std::function<void()> endProgram;
    // Starts the replacement script hidden and detached; throws on failure.
    std::function<void(const std::filesystem::path& script)> startScript;
    // The file the update replaces: the running program's own.
    std::function<std::filesystem::path()> programFile;
    // The process the script waits for.
    std::function<int64_t()> processId;
  };
  Effects effects;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Install();
  std::filesystem::path WorkFolder() const;
  // Closes the window after a failure, leaving the program running.
  void GiveUp();

  UpdateServices services_;
  std::function<void()> closeMainWindow_;
  UpdateProgress progress_;
  bool complete_ = false;
  bool closing_ = false;
  bool givenUp_ = false;
  // The running download, so closing the window can cut it off.
  std::unique_ptr<HttpTransfer> transfer_;
};

}  // namespace kalvora
