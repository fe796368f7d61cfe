#pragma once
// The window side of the downloads, as a download worker sees it: the
// download list's rows and what ended each download, the window layout, the setting `open`, the
// open question and the shell. The window layer implements it; core tests use a plain fake.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/Music.h"
#include "download/core/DownloadQueue.h"
#include "download/core/StatusBoard.h"

namespace kalvora {

class CookieStore;
class UiDispatcher;

// Every method runs on the user-interface thread.
class DownloadSink {
 public:
  virtual ~DownloadSink() = default;
  virtual int RowCount() const = 0;
  virtual std::string RowCaption(int row) const = 0;
  virtual void SetRowStatus(int row, const std::string& text) = 0;
  // The worker of the row captioned `name` is done with its transfer: the
  // list shows what became of it (a finished row, a failure's reason, a
  // paused row, or the row gone after a stop).
  virtual void DownloadEnded(const std::string& name, const DownloadOutcome& outcome) = 0;
  // Expands or collapses the window to the download list.
  virtual void ShowHide() = 0;
  // The setting `open`: ask to open a file once it has been downloaded.
  virtual bool OpenAfter() const = 0;
  // Shows "Вы хотите открыть файл <name>?" without blocking the window and
  // returns at once; `answer` gets true for Yes, false for No, later, on the
  // user-interface thread. Dropping `answer` uncalled counts as No.
  virtual void AskOpen(const std::string& name, std::function<void(bool)> answer) = 0;
  // Opens a file in the program associated with it.
  virtual void OpenFile(const std::string& path) = 0;
};

// What every worker shares: the way to the user-interface thread, the
// window side, and the cookie store. The window side may go away before
// the workers end (the program does not wait for downloads): Detach cuts
// it off, and later hand-overs do nothing.
class DownloadHost : public std::enable_shared_from_this<DownloadHost> {
 public:
  // The list shows a download's progress this often at most.
  static constexpr uint32_t kStatusRefreshMs = 250;

  DownloadHost(UiDispatcher& ui, DownloadSink* sink, CookieStore* cookies)
      : ui_(ui), sink_(sink), cookies_(cookies) {}
  DownloadHost(const DownloadHost&) = delete;
  DownloadHost& operator=(const DownloadHost&) = delete;

  // The synchronised call: runs `task` with the window side on the
  // user-interface thread and waits for it.
  void Call(const std::function<void(DownloadSink&)>& task);
  // A worker's status text for the row captioned `row`, written into the
  // list with every other worker's at the next hand-over; returns at once.
  // Host held by a shared pointer only.
  void ShowStatus(const void* worker, std::string row, std::string text);
  // Forgets `worker`'s status not yet written: call it before the worker
  // writes or removes its row through Call.
  void DropStatus(const void* worker) { statuses_.Drop(worker); }
  // User-interface thread only.
  void Detach() { sink_.store(nullptr); }
  CookieStore* cookies() const { return cookies_; }

  // The largest file a download takes in; a test sets a smaller one before
  // it starts a worker.
  int64_t maxTrackBytes = kMaxTrackBytes;

 private:
  UiDispatcher& ui_;
  // Cleared on the user-interface thread; workers look at it only to skip
  // hand-overs that would find nobody.
  std::atomic<DownloadSink*> sink_;
  CookieStore* cookies_;
  StatusBoard statuses_{std::chrono::milliseconds(kStatusRefreshMs)};
};

}  // namespace kalvora
