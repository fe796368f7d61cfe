#pragma once
// One download: a worker thread that fetches a track file over HTTP into
// the music folder, keeps its row's status text up to date and removes the
// row at the end, or marks it "Ошибка" with the reason. A failed download
// keeps what arrived in its ".part" with a side note, and the next download
// of the same target asks the server only for the rest.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/WorkerThread.h"
#include "download/core/DownloadItem.h"
#include "download/core/DownloadSink.h"
#include "download/core/PartFile.h"
#include "download/core/ResumeNote.h"
#include "download/core/TimeLeft.h"
#include "net/HttpTransfer.h"

namespace kalvora {

// The worker's client as the user-interface thread may reach it: set while
// the client exists. The worker clears it under the mutex before releasing
// the client, and a stop request aborts only under the same mutex, so a stop
// never touches a released client.
struct DownloadClientSlot {
  std::mutex mutex;
  HttpTransfer* client = nullptr;
  // Set with the stop flag by a pause: the stop keeps what arrived, part
  // file and note, for the download to go on later.
  std::atomic<bool> keep{false};
};

// What the download table keeps of a started worker. It stays valid after
// the worker has freed itself, and then answers that it no longer runs.
class DownloadHandle {
 public:
  DownloadHandle(std::string name, std::shared_ptr<WorkerThread::Control> control,
                 std::shared_ptr<DownloadClientSlot> slot)
      : name_(std::move(name)), control_(std::move(control)), slot_(std::move(slot)) {}

  const std::string& Name() const { return name_; }
  // Whether the worker's thread still runs (an open question on screen
  // included).
  bool Running() const { return control_->running.load(); }
  // Sets the stop flag and, if the client is connected, disconnects it, which
  // ends a transfer waiting for data at once. A worker that has not connected
  // yet finishes its transfer and then discards it.
  void Stop();
  // Stops the worker as Stop does, but what arrived stays, part file and
  // note, as after a failure; a transfer that completes all the same is
  // kept as the track.
  void Pause();

 private:
  std::string name_;
  std::shared_ptr<WorkerThread::Control> control_;
  std::shared_ptr<DownloadClientSlot> slot_;
};

class TDownloadThread final : public WorkerThread {
 public:
  explicit TDownloadThread(std::shared_ptr<DownloadHost> host);
  ~TDownloadThread() override;

  // Bytes of the whole file as announced when the body begins (low 32 bits;
  // 0 when no length was announced) and in the file so far, an earlier
  // attempt's bytes included.
  int32_t FullSize = 0;
  int32_t NowSize = 0;
  // Bytes in the file when this attempt's body began: its speed counts
  // only what came after.
  int32_t StartSize = 0;
  // Millisecond tick readings: last status refresh, start of the transfer.
  uint32_t Time = 0;
  uint32_t StartTime = 0;
  // Average KiB/s since the start; 0 in the first second.
  int32_t Speed = 0;
  // Seconds left from the recent speed, for the status text.
  TimeLeft Left;
  TDownloadItem Item;

  // Valid once Item is set; take it before Start, the object may be gone after.
  DownloadHandle Handle() const;

  // Opens the part file under the first name PartBase gives that holds no
  // other program's (an earlier attempt's, to go on with, when its note
  // fits) and creates the client; false when the file cannot be made.
  bool Prepare();
  // The given name, three T's and all (ARCHITECTURE.md, "Given names").
  void HTTTPWorkBegin(int64_t workCountMax);
  void HTTPWork(int64_t workCount);
  // Tells the list how the transfer ended; its row shows it from then on.
  void HTTPWorkEnd(const DownloadOutcome& outcome);
  // User-interface thread: the first row of the list captioned `name`, or -1.
  static int SearchByName(const DownloadSink& view, const std::string& name);

 protected:
  void Execute() override;

 private:
  struct Outcome {
    bool completed = false;
    std::string failure;  // empty unless the download failed
    std::string cause;    // what the log adds to the reason the list shows
    // What arrived stays for a later attempt: the bytes are the file's.
    bool resumable = false;
  };
  // What one attempt's answer did, for judging how it ended.
  struct Attempt {
    long status = 0;
    std::optional<int64_t> announced;  // the whole file's size
    std::string badRange;              // what a refused 206 said
    std::string writeFailure;          // empty unless the part file failed
    bool tooLarge = false;             // the file would pass the bound
    bool startOver = false;            // a 206 of another version came
    bool complete = false;             // a 416 said the bytes kept are the file
  };
  Outcome Transfer();
  // What one of the names PartBase gives did for Prepare.
  enum class PartTry {
    Taken,   // the part file is open: ours to go on with, or made anew
    Passed,  // another program's stands there: the next name
    Again,   // taken between the look and the create: a second look
    Failed,  // ours but held by a running download, or no file can be made
  };
  PartTry TryPart(const std::string& base);
  HttpRequest Request() const;
  // The answer's head: whether its body is taken, and from where.
  bool TakeHead(const HttpResponseHead& head, Attempt& attempt);
  Outcome Judge(const TransferResult& result, const Attempt& attempt);
  // The whole file is in the part file: tagged and put in the target's place.
  Outcome Finish();
  // Leaves the part file and its note for a later attempt; false when it
  // could not (the caller removes both then).
  bool KeepForRetry();
  void ReleaseClient();
  void OfferToOpen();

  std::shared_ptr<DownloadHost> host_;
  std::shared_ptr<DownloadClientSlot> slot_;
  std::unique_ptr<HttpTransfer> HTTP;
  std::optional<PartFile> MusicFile;
  // The part file's and note's name without ".part" or ".info" (PartBase).
  std::string PartName;
  // Bytes of the part file this attempt goes on from (0: from the start).
  int64_t ResumeFrom = 0;
  // The file's URL, validators and size as last known: from the earlier
  // attempt's note, then from this attempt's answer.
  ResumeNote Known;
};

// Creates a worker for `item`, lets it free itself at its end, starts it on
// `registry`, and returns its handle. The registry's StopAll (the program's
// end) stops the download keeping its part file and note, as a failure
// does; DownloadHandle::Stop (a person's) throws them away.
DownloadHandle StartDownload(std::shared_ptr<DownloadHost> host, TDownloadItem item,
                             WorkerRegistry& registry = WorkerRegistry::Program());

}  // namespace kalvora
