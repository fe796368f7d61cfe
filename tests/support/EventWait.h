#pragma once
// Waiting in window tests: the Qt event loop keeps running while the
// condition is polled, so timers, queued calls and repaints happen as they
// would in the program.
#include <chrono>
#include <functional>

namespace kalvora::test {

// Runs the event loop until `done` holds or `limit` has passed; whether it
// held.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs the event loop for `span`: for what has no condition to wait on,
// such as letting a window settle before a picture is taken.
void PumpFor(std::chrono::milliseconds span);

}  // namespace kalvora::test
