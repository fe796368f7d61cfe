#include "download/core/DownloadThread.h"

#include <cerrno>
#include <chrono>
#include <exception>
#include <future>
#include <system_error>

#include "base/Log.h"
#include "base/Tick.h"
#include "download/core/ResumeAnswer.h"
#include "download/core/StatusText.h"
#include "download/core/TrackTags.h"
#include "net/HttpStatus.h"

namespace kalvora {
namespace {

// The millisecond tick cut to 32 bits; only differences modulo 2^32 are used.
uint32_t Tick() { return static_cast<uint32_t>(MillisecondTick()); }

// The validator an If-Range may carry: a strong ETag, else the date.
std::string IfRangeValidator(const ResumeNote& note) {
  if (!note.etag.empty() && !note.etag.starts_with("W/")) return note.etag;
  return note.lastModified;
}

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
  if (!outcome.completed && outcome.resumable && !Terminated()) KeepForRetry();
  MusicFile.reset();  // removes the part file unless it became the target or was kept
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
  ResumeFrom = 0;
  Known = ResumeNote();
  MusicFile = PartFile::Reopen(Item.Path);
  if (MusicFile) {
    // Only a note that speaks for exactly these bytes of this file counts;
    // anything else starts over.
    std::optional<ResumeNote> note = LoadResumeNote(Item.Path);
    if (note && note->url == Item.Url && note->bytes > 0 && note->bytes == MusicFile->Size()) {
      Known = std::move(*note);
      ResumeFrom = Known.bytes;
    } else if (!MusicFile->Restart()) {
      MusicFile.reset();
      return false;
    }
  } else {
    MusicFile = PartFile::Create(Item.Path);
    if (!MusicFile) return false;
  }
  // A note speaks for a part file at rest; a failure of this attempt
  // writes a new one.
  RemoveResumeNote(Item.Path);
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

  Attempt attempt;
  TransferCallbacks callbacks;
  callbacks.onHead = [&](const HttpResponseHead& head) { return TakeHead(head, attempt); };
  callbacks.onBody = [&](const char* data, size_t size) {
    if (!MusicFile->Write(data, size)) {
      attempt.writeFailure = FileFailure(MusicFile->partPath());
      return false;
    }
    HTTPWork(MusicFile->Size());
    return true;
  };
  const TransferResult result = HTTP->Perform(Request(), callbacks);
  ReleaseClient();
  return Judge(result, attempt);
}

HttpRequest TDownloadThread::Request() const {
  HttpRequest request;
  request.url = Item.Url;
  if (ResumeFrom > 0) {
    request.extraHeaders.push_back("Range: bytes=" + std::to_string(ResumeFrom) + "-");
    const std::string validator = IfRangeValidator(Known);
    if (!validator.empty()) request.extraHeaders.push_back("If-Range: " + validator);
  }
  return request;
}

bool TDownloadThread::TakeHead(const HttpResponseHead& head, Attempt& attempt) {
  attempt.status = head.status;
  // Redirects are not followed and error pages are not kept: reading on
  // would only fetch a body that is thrown away.
  const AnswerPlan plan = PlanAnswer(head, ResumeFrom, Known.contentLength);
  switch (plan.kind) {
    case AnswerPlan::Kind::NotSuccess:
      return false;
    case AnswerPlan::Kind::BadRange:
      attempt.badRange = plan.badRange;
      return false;
    case AnswerPlan::Kind::Whole:
      attempt.announced = plan.total;
      if (MusicFile->Size() > 0 && !MusicFile->Restart()) {
        attempt.writeFailure = FileFailure(MusicFile->partPath());
        return false;
      }
      break;
    case AnswerPlan::Kind::Rest:
      attempt.announced = plan.total;
      break;
  }
  Known.etag = head.Header("etag").value_or("");
  Known.lastModified = head.Header("last-modified").value_or("");
  Known.contentLength = plan.total;
  StartSize = static_cast<int32_t>(static_cast<uint32_t>(plan.from));
  NowSize = StartSize;
  HTTTPWorkBegin(plan.total.value_or(0));
  return true;
}

TDownloadThread::Outcome TDownloadThread::Judge(const TransferResult& result,
                                                const Attempt& attempt) {
  const int64_t have = MusicFile->Size();
  if (Terminated()) return {};
  if (!attempt.writeFailure.empty())
    return {false, "не удалось записать файл", attempt.writeFailure};
  if (!attempt.badRange.empty()) return {false, "неверный ответ сервера", attempt.badRange};
  if (result.headReceived && !IsSuccessStatus(attempt.status)) {
    // A 416 says our bytes do not fit the file: they are of no use.
    return {false,
            "HTTP " + std::to_string(attempt.status),
            {},
            attempt.status != kRangeNotSatisfiable};
  }
  if (!result.headReceived) return {false, "нет соединения", result.error, true};
  const std::optional<int64_t>& announced = attempt.announced;
  if (result.end != TransferEnd::Complete || (announced && have != *announced)) {
    std::string cause =
        std::to_string(have) + " of " +
        (announced ? std::to_string(*announced) : std::string("an unknown number of")) +
        " bytes arrived";
    if (!result.error.empty()) cause += ": " + result.error;
    return {false, "связь прервана", cause, true};
  }
  if (have == 0) return {false, "пустой файл", {}};
  if (Item.Tags && MusicFile->Rewrite([this](int fd) { return WriteTrackTags(fd, Item.Name); }) ==
                       TagResult::Failed) {
    // Inserting a tag moves every byte behind it: these are no longer
    // the server's, to go on with or to keep.
    return {false, "не удалось записать теги", FileFailure(MusicFile->partPath())};
  }
  if (!MusicFile->Commit()) return {false, "не удалось сохранить файл", FileFailure(Item.Path)};
  return {true, {}, {}};
}

void TDownloadThread::KeepForRetry() {
  if (!MusicFile || MusicFile->Size() == 0) return;
  // The note vouches for the part file's bytes, so they reach the disk
  // before it does: after a power cut a note for bytes that never got there
  // would have the next attempt go on behind them.
  if (!MusicFile->Flush()) return;  // the part file goes with the worker
  Known.url = Item.Url;
  Known.bytes = MusicFile->Size();
  if (!SaveResumeNote(Item.Path, Known)) {
    RemoveResumeNote(Item.Path);
    return;  // the part file goes with the worker
  }
  if (!MusicFile->Keep()) RemoveResumeNote(Item.Path);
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
  const auto thisAttempt =
      static_cast<int32_t>(static_cast<uint32_t>(NowSize) - static_cast<uint32_t>(StartSize));
  Speed = AverageSpeed(thisAttempt, now - StartTime, Speed);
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
