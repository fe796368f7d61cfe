#pragma once
// A blocking call made on the user-interface thread: the work runs on a
// helper thread while a local event loop keeps window events running, and
// its result or error comes back to the caller as if it had run in place.
//
// The program's end may come while such a call waits (the main window is
// closed during the log-in, say): the application's exit ends every event
// loop, this one too, before the work is done. The call then asks the work to
// end through `abort`, waits for it, and throws WaitEndedByQuit, which the
// error handling lets pass in silence, so that the caller's steps stop there
// and the program's own end goes on.
#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>

namespace kalvora {

class WaitEndedByQuit : public std::runtime_error {
 public:
  WaitEndedByQuit() : std::runtime_error("the wait was ended by the program's end") {}
};

// `abort` is called on this thread and must make `work` return (or throw)
// soon, from whatever point it has reached.
template <typename F, typename A>
auto RunKeepingUiAlive(F&& work, A&& abort) -> std::invoke_result_t<F> {
  using Result = std::invoke_result_t<F>;
  QEventLoop loop;
  std::exception_ptr error;
  std::atomic<bool> done{false};
  std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
  std::thread worker([&] {
    try {
      if constexpr (std::is_void_v<Result>) {
        work();
      } else {
        result.emplace(work());
      }
    } catch (...) {
      error = std::current_exception();
    }
    done.store(true);
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec();
  // Only the application's exit ends the loop before the work has.
  const bool endedByQuit = !done.load();
  if (endedByQuit) abort();
  worker.join();
  if (endedByQuit) throw WaitEndedByQuit();
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<Result>) return std::move(*result);
}

}  // namespace kalvora
