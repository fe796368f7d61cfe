#pragma once
// What the upkeep window tests watch: windows that open, and the ends of
// the program that the windows would otherwise bring about.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <functional>
#include <vector>

#include "upkeep/ui/AutoUpdateForm.h"

namespace kalvora::test {

// Makes `folder` the current one ("Data.tmp" and the script go there) for
// the owner's lifetime.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path old_;
};

// Counts the showings of a window.
class ShowCounter : public QObject {
 public:
  explicit ShowCounter(QWidget* window) { window->installEventFilter(this); }
  int shown = 0;
  // Runs at each showing, e.g. to close the window again.
  std::function<void()> onShow;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      ++shown;
      if (onShow) QTimer::singleShot(0, this, onShow);
    }
    return false;
  }
};

// Runs `action` once, from the event loop, as soon as `condition` holds:
// the way to act inside a modal window while the call that opened it waits.
// The action must not wait itself, since loops it would nest could hold up
// the very thing it waits for.
inline void When(std::function<bool()> condition, std::function<void()> action) {
  auto* timer = new QTimer();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout,
                   [timer, condition = std::move(condition), action = std::move(action)] {
                     if (!condition()) return;
                     timer->stop();
                     timer->deleteLater();
                     action();
                   });
  timer->start();
}

inline void WhenVisible(QWidget* window, std::function<void()> action) {
  When([window] { return window->isVisible(); }, std::move(action));
}

// The update window's effects on the world, recorded instead of done.
struct UpdateEffects {
  bool ended = false;
  bool mainClosedAtEnd = false;
  std::vector<std::filesystem::path> scriptsStarted;
};

inline void Watch(TAutoUpdateForm& form, UpdateEffects& seen,
                  const std::filesystem::path& programFile,
                  const std::function<bool()>& mainClosed) {
  form.effects.endProgram = [&seen, mainClosed] {
    seen.ended = true;
    seen.mainClosedAtEnd = mainClosed();
  };
  form.effects.startScript = [&seen](const std::filesystem::path& script) {
    seen.scriptsStarted.push_back(script);
  };
  form.effects.programFile = [programFile] { return programFile; };
  form.effects.processId = [] { return int64_t{4242424}; };
}

}  // namespace kalvora::test
