#include "download/core/DownloadThread.h"

#include <cerrno>
#include <chrono>
#include <exception>
#include <future>
#include <system_error>

#include "base/Log.h"
#include "download/core/StatusText.h"

namespace kalvora {
namespace {

// The millisecond tick clock; only differences modulo 2^32 are used.
uint32_t Tick() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool SuccessStatus(long status) { return status >= 200 && status <= 299; }

// The system's words for the last failed file operation of this thread.
std::string FileFailure(const std::string& path) {
  return path + ": " + std::generic_category().message(errno);
}

}  // namespace

void DownloadHandle::Stop() {
  control_->stop.store(true);
  std::lock_guard lock(slot_->mutex);
  if (slot_->client && slot_->client->Connected()) slot_->client->Abort();
}

TDownloadThread::TDownloadThread(std::shared_ptr<DownloadHost> host)
    : WorkerThread(LogArea::Download),
      host_(std::move(host)),
      slot_(std::make_shared<DownloadClientSlot>()) {
  // At the program's end the transfer is cut whether or not it has
  // connected yet, so the worker ends at once instead of finishing it.
  SetAbort([slot = slot_] {
    std::lock_guard lock(slot->mutex);
    if (slot->client) slot->client->Abort();
  });
}

TDownloadThread::~TDownloadThread() { ReleaseClient(); }

DownloadHandle TDownloadThread::Handle() const {
  return DownloadHandle(Item.Name, control(), slot_);
}

void TDownloadThread::Execute() {
  host_->Call([](DownloadSink& view) { view.ShowHide(); });
  Outcome outcome;
  try {
    outcome = Transfer();
  } catch (const std::exception& error) {
    outcome = {false, "нет соединения", error.what()};
  }
  ReleaseClient();
  // A progress text still on its way must not land on the row after this.
  host_->DropStatus(this);
  MusicFile.reset();  // removes the part file unless it became the target
  if (outcome.completed || Terminated()) {
    HTTPWorkEnd();
  } else {
    LogWarning(LogArea::Download,
               "download of \"" + Item.Name + "\" from " + UrlForLog(Item.Url) +
                   " failed: " + outcome.failure +
                   (outcome.cause.empty() ? std::string() : " (" + outcome.cause + ")"));
    MarkFailed(outcome.failure);
  }
  host_->Call([](DownloadSink& view) { view.ShowHide(); });
  if (outcome.completed) OfferToOpen();
}

bool TDownloadThread::Prepare() {
  MusicFile = PartFile::Create(Item.Path);
  if (!MusicFile) return false;
  HTTP = std::make_unique<HttpTransfer>(host_->cookies());
  {
    std::lock_guard lock(slot_->mutex);
    slot_->client = HTTP.get();
  }
  Speed = 0;
  return true;
}

TDownloadThread::Outcome TDownloadThread::Transfer() {
  if (!Prepare()) return {false, "не удалось создать файл", FileFailure(Item.Path + ".part")};
  Time = StartTime = Tick();

  long status = 0;
  std::optional<int64_t> announced;
  int64_t received = 0;
  bool writeFailed = false;
  std::string writeFailure;
  TransferCallbacks callbacks;
  callbacks.onHead = [&](const HttpResponseHead& head) {
    status = head.status;
    // Redirects are not followed and error pages are not kept: reading
    // on would only fetch a body that is thrown away.
    if (!SuccessStatus(status)) return false;
    announced = head.contentLength;
    HTTTPWorkBegin(head.contentLength.value_or(0));
    return true;
  };
  callbacks.onBody = [&](const char* data, size_t size) {
    if (!MusicFile->Write(data, size)) {
      writeFailed = true;
      writeFailure = FileFailure(MusicFile->partPath());
      return false;
    }
    received += static_cast<int64_t>(size);
    HTTPWork(received);
    return true;
  };
  HttpRequest request;
  request.url = Item.Url;
  const TransferResult result = HTTP->Perform(request, callbacks);
  ReleaseClient();

  if (Terminated()) return {};
  if (writeFailed) return {false, "не удалось записать файл", writeFailure};
  if (result.headReceived && !SuccessStatus(status))
    return {false, "HTTP " + std::to_string(status), {}};
  if (!result.headReceived) return {false, "нет соединения", result.error};
  if (result.end != TransferEnd::Complete || (announced && received != *announced)) {
    std::string cause =
        std::to_string(received) + " of " +
        (announced ? std::to_string(*announced) : std::string("an unknown number of")) +
        " bytes arrived";
    if (!result.error.empty()) cause += ": " + result.error;
    return {false, "связь прервана", cause};
  }
  if (!MusicFile->Commit()) return {false, "не удалось сохранить файл", FileFailure(Item.Path)};
  return {true, {}, {}};
}

void TDownloadThread::ReleaseClient() {
  {
    std::lock_guard lock(slot_->mutex);
    slot_->client = nullptr;
  }
  HTTP.reset();
}

void TDownloadThread::HTTTPWorkBegin(int64_t workCountMax) {
  FullSize = static_cast<int32_t>(static_cast<uint32_t>(workCountMax));
}

void TDownloadThread::HTTPWork(int64_t workCount) {
  NowSize = static_cast<int32_t>(static_cast<uint32_t>(workCount));
  const uint32_t now = Tick();
  if (now - Time < DownloadHost::kStatusRefreshMs) return;
  Speed = AverageSpeed(NowSize, now - StartTime, Speed);
  host_->ShowStatus(this, Item.Name, DownloadStatusText(FullSize, NowSize, Speed));
  Time = Tick();
}

void TDownloadThread::HTTPWorkEnd() {
  host_->Call([this](DownloadSink& view) {
    const int row = SearchByName(view, Item.Name);
    if (row >= 0) view.DeleteRow(row);
  });
}

int TDownloadThread::SearchByName(const DownloadSink& view, const std::string& name) {
  const int count = view.RowCount();
  for (int row = 0; row < count; ++row) {
    if (view.RowCaption(row) == name) return row;
  }
  return -1;
}

void TDownloadThread::MarkFailed(const std::string& reason) {
  const std::string text = FailureStatusText(reason);
  host_->Call([this, &text](DownloadSink& view) {
    const int row = SearchByName(view, Item.Name);
    if (row >= 0) view.SetRowStatus(row, text);
  });
}

void TDownloadThread::OfferToOpen() {
  if (Terminated()) return;
  bool open = false;
  host_->Call([&open](DownloadSink& view) { open = view.OpenAfter(); });
  if (!open) return;

  // The question stays on screen as long as the user likes, without
  // blocking the window; this thread waits for its answer.
  auto promise = std::make_shared<std::promise<bool>>();
  std::future<bool> answered = promise->get_future();
  std::function<void(bool)> reply = [promise](bool yes) {
    try {
      promise->set_value(yes);
    } catch (const std::future_error&) {
      // Answered already.
    }
  };
  promise.reset();
  host_->Call([this, &reply](DownloadSink& view) { view.AskOpen(Item.Name, std::move(reply)); });
  // Should the window side be gone, this drops the last holder, and the
  // wait below ends as a No.
  reply = nullptr;
  // A stop request (the window side going away) ends the wait as a No.
  bool yes = false;
  try {
    while (answered.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      if (Terminated()) return;
    }
    yes = answered.get();
  } catch (const std::future_error&) {
  }
  if (yes) host_->Call([this](DownloadSink& view) { view.OpenFile(Item.Path); });
}

DownloadHandle StartDownload(std::shared_ptr<DownloadHost> host, TDownloadItem item) {
  auto* worker = new TDownloadThread(std::move(host));
  worker->Item = std::move(item);
  worker->FreeOnTerminate = true;
  DownloadHandle handle = worker->Handle();
  try {
    worker->Start();
  } catch (...) {
    // The thread never ran: the name must not stay blocked.
    worker->control()->running.store(false);
    delete worker;
    throw;
  }
  return handle;
}

}  // namespace kalvora
