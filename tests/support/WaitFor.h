#pragma once
// Waiting on a condition with a deadline, for tests whose work runs on other
// threads: the condition is polled, never a fixed sleep taken in its place.
#include <chrono>
#include <functional>

namespace kalvora::test {

// Polls `done` until it holds or `limit` has passed; whether it held. The
// condition is asked once more at the deadline, so a slow machine that gets
// there late still sees the last state.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace kalvora::test
