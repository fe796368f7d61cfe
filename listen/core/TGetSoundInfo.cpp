#include "listen/core/TGetSoundInfo.h"

#include <string>

#include "base/Log.h"
#include "base/ScopeExit.h"
#include "listen/core/TrackDetails.h"
#include "listen/core/UrlSize.h"
#include "net/HttpTransfer.h"

namespace kalvora {

ProbeLink::ProbeLink(std::shared_ptr<WorkerThread::Control> control)
    : control_(std::move(control)) {}

void ProbeLink::Stop() {
  std::lock_guard lock(mutex_);
  control_->stop.store(true);
  if (current_) current_->Abort();
}

bool ProbeLink::Stopped() const { return control_->stop.load(); }

bool ProbeLink::Running() const { return control_->running.load(); }

bool ProbeLink::Attach(std::shared_ptr<HttpTransfer> transfer) {
  std::lock_guard lock(mutex_);
  if (control_->stop.load()) return false;
  current_ = std::move(transfer);
  return true;
}

void ProbeLink::Detach() {
  std::shared_ptr<HttpTransfer> done;
  {
    std::lock_guard lock(mutex_);
    done = std::move(current_);
  }
}

bool ProbeLink::HandOver(UiDispatcher& ui, std::function<void()> task) {
  // Under the lock, so a Stop made when the program ends leaves no post
  // racing with the dispatcher going away.
  std::lock_guard lock(mutex_);
  if (control_->stop.load()) return false;
  ui.Post(std::move(task));
  return true;
}

TGetSoundInfo::TGetSoundInfo(std::shared_ptr<const SoundInfoSink> sink)
    : WorkerThread(LogArea::Listen),
      sink_(std::move(sink)),
      link_(std::make_shared<ProbeLink>(control())) {
  SetAbort([link = link_] { link->Stop(); });
}

void TGetSoundInfo::TakeRows(const TMusicTable& table) {
  rows_.clear();
  for (int32_t index = StartMusic; index < EndMusic; ++index) {
    const TMusic& music = table.at(static_cast<size_t>(index));
    rows_.push_back({music.Url, music.Length});
  }
}

int32_t TGetSoundInfo::ProbeSize(const std::string& url) {
  std::shared_ptr<HttpTransfer> transfer;
  try {
    transfer = std::make_shared<HttpTransfer>(nullptr);
  } catch (const std::exception& error) {
    LogWarning(LogArea::Listen, std::string("size probe without a client: ") + error.what());
    return 0;  // no client to ask with: the size is unknown
  }
  if (!link_->Attach(transfer)) return 0;
  ScopeExit detach([this] { link_->Detach(); });
  return GetUrlSize(*transfer, url);
}

void TGetSoundInfo::Execute() {
  const std::shared_ptr<const SoundInfoSink> sink = sink_;
  const std::shared_ptr<ProbeLink> link = link_;
  // The table's cells and the count are written in the hand-over, after the
  // stop has been checked on the user-interface thread: a prober stopped
  // there can have nothing in flight that still lands.
  const auto deliver = [&](std::function<void()> write) {
    return link->HandOver(*sink->Ui, [link, write = std::move(write)] {
      if (!link->Stopped()) write();
    });
  };
  try {
    for (int32_t index = StartMusic; index < EndMusic; ++index) {
      const Row& row = rows_[static_cast<size_t>(index - StartMusic)];
      const int32_t size = ProbeSize(row.Url);
      const int32_t bitrate = GetMusicBitrate(size, row.Length);
      if (!deliver([sink, index, size, bitrate, sizeText = parsMusicSize(size),
                    bitrateText = parsMusicBitrate(bitrate)] {
            TMusic& music = sink->Table->at(static_cast<size_t>(index));
            music.Size.store(size);
            music.Bitrate.store(bitrate);
            sink->ShowRow(index, sizeText, bitrateText);
          })) {
        return;
      }
    }
  } catch (const EConvertError& error) {
    // A size that is no number ends this range without a word on screen;
    // the prober is done all the same, so it is counted out below.
    LogWarning(LogArea::Listen, "size probe of rows " + std::to_string(StartMusic) + " to " +
                                    std::to_string(EndMusic - 1) + " ended early: " + error.what());
  }
  // Counted out on the user-interface thread, after its rows: a count of 0
  // there means every row of the search has landed.
  deliver([sink, link] {
    sink->Running->fetch_sub(1);
    link->MarkDelivered();
  });
}

}  // namespace kalvora
