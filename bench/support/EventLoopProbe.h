#pragma once
// Running the user-interface thread's event loop from a benchmark, and
// timing how long it goes without serving it. The benchmark runs the loop
// itself: the test harness's pumping sleeps between its turns, which a
// probe would count as blocks.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "bench/support/Clocks.h"
#include "bench/support/TimedApplication.h"

namespace kalvora::bench {

// Runs the event loop until `done` (looked at every `every`) or `limit`;
// returns `done()`.
inline bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                         std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
  QEventLoop loop;
  QTimer check;
  check.setTimerType(Qt::PreciseTimer);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(every);
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

// Runs the event loop for `span`, adding no wake-up of its own but the one
// at the end (a process's idle figure is measured so).
inline void RunLoopFor(std::chrono::milliseconds span) {
  QEventLoop loop;
  QTimer::singleShot(span, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// The gaps between the turns of a 1 ms precise timer, less that
// millisecond: each is a block of the thread's event loop. Also the
// thread's own processor time in the longest, since a long gap with little
// of it is the thread waiting for a core, not working.
class LatencyProbe {
 public:
  LatencyProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const double block = std::max(0.0, static_cast<double>(since_.nsecsElapsed()) / 1e6 - 1.0);
      const double cpu = ThreadCpuMs();
      if (blocksMs_.empty() || block > Longest()) longestCpuMs_ = cpu - cpuAtTurn_;
      blocksMs_.push_back(block);
      since_.restart();
      cpuAtTurn_ = cpu;
    });
  }

  // Forgets what was measured, and the application's longest event, and
  // starts measuring.
  void Start() {
    if (auto* app = dynamic_cast<TimedApplication*>(QCoreApplication::instance()))
      app->ResetLongest();
    blocksMs_.clear();
    longestCpuMs_ = 0;
    cpuAtTurn_ = ThreadCpuMs();
    since_.start();
    timer_.start();
  }
  void Stop() { timer_.stop(); }

  double Longest() const {
    return blocksMs_.empty() ? 0 : *std::max_element(blocksMs_.begin(), blocksMs_.end());
  }
  double Percentile99() const {
    if (blocksMs_.empty()) return 0;
    std::vector<double> sorted = blocksMs_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  }
  size_t Turns() const { return blocksMs_.size(); }
  double LongestCpu() const { return longestCpuMs_; }

 private:
  QTimer timer_;
  QElapsedTimer since_;
  std::vector<double> blocksMs_;
  double longestCpuMs_ = 0;
  double cpuAtTurn_ = 0;
};

}  // namespace kalvora::bench
