/*
 * Both waits alternate between handling pending Qt events and a short qWait, timed by a monotonic
 * timer.
 */
#include "tests/support/EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

namespace kalvora::test {

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    // Asks once more at the limit, so a condition that has just come true still counts.
    if (timer.elapsed() >= limit.count()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}

void PumpFor(std::chrono::milliseconds span) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < span.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::qWait(2);
  }
}

}  // namespace kalvora::test
