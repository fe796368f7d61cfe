#pragma once
// A blocking call made on the user-interface thread: the work runs on a
// helper thread while a local event loop keeps window events running, and
// its result or error comes back to the caller as if it had run in place.
#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>

namespace kalvora {

// `abort`, when given, is called should the local loop end before the work
// has (the application quits: every event loop ends then), so that the work
// can end at once instead of holding the program's end.
template <typename F>
auto RunKeepingUiAlive(F&& work, const std::function<void()>& abort = nullptr)
    -> std::invoke_result_t<F> {
  using Result = std::invoke_result_t<F>;
  QEventLoop loop;
  std::atomic<bool> finished{false};
  std::exception_ptr error;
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
    finished.store(true);
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec();
  if (!finished.load() && abort) abort();
  worker.join();
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<Result>) return std::move(*result);
}

}  // namespace kalvora
