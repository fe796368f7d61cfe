#include "base/UiDispatcher.h"
#include "download/core/DownloadSink.h"

namespace kalvora {

void DownloadHost::Call(const std::function<void(DownloadSink&)>& task) {
  if (!sink_.load()) return;
  ui_.Send([this, &task] {
    if (DownloadSink* sink = sink_.load()) task(*sink);
  });
}

}  // namespace kalvora
