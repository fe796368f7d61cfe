#pragma once
// One size prober: walks its range of the track table, asks each track's
// file server for the size, and hands size, bitrate and the row's texts to
// the user-interface thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Music.h"
#include "base/UiDispatcher.h"
#include "base/WorkerThread.h"

namespace kalvora {

class HttpTransfer;

// Where the probers of a search deliver; everything here is used on the
// user-interface thread only.
struct SoundInfoSink {
  TMusicTable* Table = nullptr;
  std::atomic<int32_t>* Running = nullptr;  // SoundInfoRunning
  UiDispatcher* Ui = nullptr;
  // Writes the size and bitrate cells of a row of the result list.
  std::function<void(int index, const std::string& sizeText, const std::string& bitrateText)>
      ShowRow;
};

// The meeting point of one prober and the user-interface thread; it outlives
// both. Stopping, and every hand-over of a result, happen under one lock, and
// the hand-over checks the stop again when it runs on the user-interface
// thread: so once Stop has returned there, nothing of this prober lands.
class ProbeLink {
 public:
  explicit ProbeLink(std::shared_ptr<WorkerThread::Control> control);

  // Any thread. Marks the prober stopped and cuts its request in flight.
  void Stop();
  bool Stopped() const;
  // Whether the prober's thread is still alive.
  bool Running() const;
  // Whether its last hand-over has run: nothing of it waits in the queue.
  bool Delivered() const { return delivered_.load(); }
  void MarkDelivered() { delivered_.store(true); }

  // Prober side: the request about to run, so Stop can cut it. False when
  // already stopped (then the request must not run).
  bool Attach(std::shared_ptr<HttpTransfer> transfer);
  void Detach();
  // Prober side: posts `task` to `ui` unless stopped; false when stopped.
  bool HandOver(UiDispatcher& ui, std::function<void()> task);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<WorkerThread::Control> control_;
  std::shared_ptr<HttpTransfer> current_;
  std::atomic<bool> delivered_{false};
};

// The prober thread. Configure StartMusic and EndMusic, call TakeRows on the
// user-interface thread, then Start; it frees itself when its run ends.
class TGetSoundInfo final : public WorkerThread {
 public:
  explicit TGetSoundInfo(std::shared_ptr<const SoundInfoSink> sink);

  int32_t StartMusic = 0;  // first row of the range
  int32_t EndMusic = 0;    // one past the last row

  // Copies the Url and Length of the range, so the run never reads the
  // table, which a new search may refill while a stopped prober winds down.
  void TakeRows(const TMusicTable& table);
  std::shared_ptr<ProbeLink> link() const { return link_; }

 protected:
  void Execute() override;

 private:
  struct Row {
    std::string Url;
    int32_t Length = 0;
  };
  int32_t ProbeSize(const std::string& url);

  std::shared_ptr<const SoundInfoSink> sink_;
  std::shared_ptr<ProbeLink> link_;
  std::vector<Row> rows_;
};

}  // namespace kalvora
