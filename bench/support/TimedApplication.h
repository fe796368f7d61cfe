#pragma once
// The program's application object, noting which single event held the
// user-interface thread longest and which took the most of its processor
// time, so a long block can be told apart: painting, a hand-over from a
// worker, a page's rows, ...
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <string>

#include "base/ui/ErrorHandling.h"
#include "bench/support/Clocks.h"

namespace kalvora::bench {

class TimedApplication final : public KalvoraApplication {
 public:
  using KalvoraApplication::KalvoraApplication;

  static TimedApplication* Instance() {
    return static_cast<TimedApplication*>(QCoreApplication::instance());
  }

  bool notify(QObject* receiver, QEvent* event) override {
    // Only the outermost event: nested loops would count twice.
    if (depth_++ > 0) {
      const bool nested = KalvoraApplication::notify(receiver, event);
      --depth_;
      return nested;
    }
    QElapsedTimer timer;
    timer.start();
    // CPU time the user-interface thread itself spent, whatever the machine's load.
    const double cpuStart = ThreadCpuMs();
    const std::string what = std::string("event ") + std::to_string(event->type()) + " to " +
                             receiver->metaObject()->className() + " " +
                             receiver->objectName().toStdString();
    const bool result = KalvoraApplication::notify(receiver, event);
    --depth_;
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const double cpuMs = ThreadCpuMs() - cpuStart;
    if (ms > longestMs) {
      longestMs = ms;
      longestEvent = what;
    }
    if (cpuMs > longestCpuMs) {
      longestCpuMs = cpuMs;
      busiestEvent = what;
    }
    return result;
  }
  void ResetLongest() {
    longestMs = longestCpuMs = 0;
    longestEvent.clear();
    busiestEvent.clear();
  }

  double longestMs = 0;      // wall clock of the longest event
  std::string longestEvent;  // its type and receiver
  double longestCpuMs = 0;   // the most processor time one event took
  std::string busiestEvent;  // its type and receiver

 private:
  int depth_ = 0;
};

}  // namespace kalvora::bench
