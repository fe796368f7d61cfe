#include "app/core/UiDispatcher.h"
#include "download/core/DownloadSink.h"

namespace kalvora {

void DownloadHost::Call(const std::function<void(DownloadSink&)>& task) {
  ui_.Send([this, &task] {
    if (sink_) task(*sink_);
  });
}

}  // namespace kalvora
