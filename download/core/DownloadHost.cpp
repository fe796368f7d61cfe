/*
 * Carries work from download threads to the user-interface thread, either waiting for it or
 * posting it with a delay. The window side is checked before queueing to save a useless trip, and
 * again on arrival, because Detach may have run in between.
 */
#include <utility>

#include "base/UiDispatcher.h"
#include "download/core/DownloadSink.h"
#include "download/core/DownloadThread.h"

namespace kalvora {

void DownloadHost::Call(const std::function<void(DownloadSink&)>& task) {
  if (!sink_.load()) return;
  // Capturing `task` by reference relies on Send returning only after the lambda has run.
  ui_.Send([this, &task] {
    if (DownloadSink* sink = sink_.load()) task(*sink);
  });
}

void DownloadHost::ShowStatus(const void* worker, std::string row, std::string text) {
  if (!sink_.load()) return;
  const auto delay =
      statuses_.Put(worker, std::move(row), std::move(text), StatusBoard::Clock::now());
  if (!delay) return;
  // A hand-over that finds the host gone has nobody to write to.
  auto handOver = [weak = weak_from_this()] {
    const std::shared_ptr<DownloadHost> self = weak.lock();
    if (!self) return;
    const std::vector<StatusBoard::Status> statuses =
        self->statuses_.Take(StatusBoard::Clock::now());
    DownloadSink* sink = self->sink_.load();
    if (!sink) return;
    for (const StatusBoard::Status& status : statuses) {
      // Looked up at writing time, since row numbers shift when other downloads end.
      const int at = TDownloadThread::SearchByName(*sink, status.row);
      if (at >= 0) sink->SetRowStatus(at, status.text);
    }
  };
  ui_.PostAfter(*delay, std::move(handOver));
}

}  // namespace kalvora
