/*
 * Polls `done` on the calling thread every 2 ms; the steady clock keeps wall-clock changes from
 * shortening or stretching the wait.
 */
#include "tests/support/WaitFor.h"

#include <thread>

namespace kalvora::test {

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace kalvora::test
