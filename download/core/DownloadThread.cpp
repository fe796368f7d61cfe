#include "download/core/DownloadThread.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <future>
#include <system_error>

#include "base/Log.h"
#include "base/SizeText.h"
#include "base/Tick.h"
#include "base/Translatable.h"
#include "download/core/ResumeAnswer.h"
#include "download/core/StatusText.h"
#include "download/core/TrackTags.h"
#include "net/HttpStatus.h"

namespace kalvora {
namespace {

// The millisecond tick cut to 32 bits; only differences modulo 2^32 are used.
uint32_t Tick() { return static_cast<uint32_t>(MillisecondTick()); }

// The system's words for the last failed file operation of this thread.
std::string FileFailure(const std::string& path) {
  return path + ": " + std::generic_category().message(errno);
}

}  // namespace

void DownloadHandle::Pause() {
  slot_->keep.store(true);
  Stop();
}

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
    outcome = {false, QT_TRANSLATE_NOOP("kalvora::DownloadThread", "нет соединения"), error.what()};
  }
  ReleaseClient();
  // A progress text still on its way must not land on the row after this.
  host_->DropStatus(this);
  // A person's stop throws away what arrived; a pause and the program's end
  // keep it, as a failure does, so the next download of the track goes on
  // from it.
  const bool discard = Terminated() && !StoppedByProgramEnd() && !slot_->keep.load();
  const bool kept = !outcome.completed && outcome.resumable && !discard && KeepForRetry();
  DownloadOutcome ended;
  ended.bytes = MusicFile ? MusicFile->Size() : 0;
  ended.total = Known.contentLength.value_or(0);
  MusicFile.reset();  // removes the part file unless it became the target or was kept
  if (!kept && !PartName.empty()) RemoveResumeNote(PartName);
  if (outcome.completed) {
    ended.end = DownloadOutcome::End::Completed;
  } else if (Terminated()) {
    ended.end = DownloadOutcome::End::Stopped;
  } else {
    LogWarning(LogArea::Download,
               "download of \"" + Item.Name + "\" from " + UrlForLog(Item.Url) +
                   " failed: " + outcome.failure +
                   (outcome.cause.empty() ? std::string() : " (" + outcome.cause + ")"));
    ended.end = DownloadOutcome::End::Failed;
    ended.failure = outcome.failure;
  }
  HTTPWorkEnd(ended);
  host_->Call([](DownloadSink& view) { view.ShowHide(); });
  if (outcome.completed) OfferToOpen();
}

bool TDownloadThread::Prepare() {
  ResumeFrom = 0;
  Known = ResumeNote();
  MusicFile.reset();
  for (int index = 0; index < kPartNames && !MusicFile; ++index) {
    // A second look when the name was taken between the look and the create.
    PartTry tried = PartTry::Again;
    for (int look = 0; look < 2 && tried == PartTry::Again; ++look)
      tried = TryPart(PartBase(Item.Path, index));
    if (tried == PartTry::Failed) return false;
  }
  if (!MusicFile) {
    errno = EEXIST;
    return false;
  }
  // The note now only claims the part file: while this attempt runs it
  // vouches for no bytes, and a failure of this attempt writes a new one.
  ResumeNote claim;
  claim.url = Item.Url;
  SaveResumeNote(PartName, claim);
  HTTP = std::make_unique<HttpTransfer>(host_->cookies());
  {
    std::lock_guard lock(slot_->mutex);
    slot_->client = HTTP.get();
  }
  Speed = 0;
  return true;
}

TDownloadThread::PartTry TDownloadThread::TryPart(const std::string& base) {
  const std::string part = base + ".part";
  struct stat info {};
  const bool partThere = ::lstat(part.c_str(), &info) == 0;
  const bool ours = HasResumeNote(base);
  if (ours && partThere) {
    MusicFile = PartFile::Reopen(Item.Path, part);
    // Ours and held: the target is being downloaded now.
    if (!MusicFile) return PartTry::Failed;
    PartName = base;
    // Only a note that speaks for exactly these bytes of this file counts;
    // anything else starts over.
    std::optional<ResumeNote> note = LoadResumeNote(base);
    if (note && note->url == Item.Url && note->bytes > 0 && note->bytes == MusicFile->Size()) {
      Known = std::move(*note);
      ResumeFrom = Known.bytes;
    } else if (!MusicFile->Restart()) {
      MusicFile.reset();
      return PartTry::Failed;
    }
    return PartTry::Taken;
  }
  // Another program's part file, or a file at the note's name not ours.
  if (partThere || (!ours && ::lstat(ResumeNotePath(base).c_str(), &info) == 0))
    return PartTry::Passed;
  // The note first, so a second download of the target that looks meanwhile
  // finds this part file ours and held, not someone else's.
  ResumeNote claim;
  claim.url = Item.Url;
  if (!SaveResumeNote(base, claim)) return PartTry::Passed;
  MusicFile = PartFile::Create(Item.Path, part);
  if (MusicFile) {
    PartName = base;
    return PartTry::Taken;
  }
  if (errno == EEXIST) return PartTry::Again;
  RemoveResumeNote(base);
  return PartTry::Failed;
}

TDownloadThread::Outcome TDownloadThread::Transfer() {
  if (!Prepare())
    return {false, QT_TRANSLATE_NOOP("kalvora::DownloadThread", "не удалось создать файл"),
            FileFailure(Item.Path + ".part")};
  Time = StartTime = Tick();

  Attempt attempt;
  TransferCallbacks callbacks;
  callbacks.onHead = [&](const HttpResponseHead& head) { return TakeHead(head, attempt); };
  callbacks.onBody = [&](const char* data, size_t size) {
    // A track is bounded as a stream is, announced length or not: a body
    // that goes on past it is a server that never ends.
    if (static_cast<uint64_t>(MusicFile->Size()) + size >
        static_cast<uint64_t>(host_->maxTrackBytes)) {
      attempt.tooLarge = true;
      return false;
    }
    if (!MusicFile->Write(data, size)) {
      attempt.writeFailure = FileFailure(MusicFile->partPath());
      return false;
    }
    HTTPWork(MusicFile->Size());
    return true;
  };
  TransferResult result = HTTP->Perform(Request(), callbacks);
  if (attempt.startOver && !Terminated()) {
    // The bytes kept are of another version of the file: all of it anew.
    if (!MusicFile->Restart()) {
      ReleaseClient();
      return {false, QT_TRANSLATE_NOOP("kalvora::DownloadThread", "не удалось записать файл"),
              FileFailure(MusicFile->partPath())};
    }
    ResumeFrom = 0;
    Known = ResumeNote();
    attempt = Attempt();
    result = HTTP->Perform(Request(), callbacks);
  }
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
  const AnswerPlan plan = PlanAnswer(head, ResumeFrom, Known, host_->maxTrackBytes);
  switch (plan.kind) {
    case AnswerPlan::Kind::NotSuccess:
      return false;
    case AnswerPlan::Kind::BadRange:
      attempt.badRange = plan.badRange;
      return false;
    case AnswerPlan::Kind::StartOver:
      attempt.startOver = true;
      return false;
    case AnswerPlan::Kind::TooLarge:
      attempt.tooLarge = true;
      return false;
    case AnswerPlan::Kind::Complete:
      attempt.complete = true;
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
  Left.Start(Tick(), plan.from);
  HTTTPWorkBegin(plan.total.value_or(0));
  return true;
}

TDownloadThread::Outcome TDownloadThread::Judge(const TransferResult& result,
                                                const Attempt& attempt) {
  const int64_t have = MusicFile->Size();
  // Only a failed write leaves bytes in the file that are not the server's.
  // A pause that came when the whole body was in keeps it as the track.
  const bool wholeAnyway = slot_->keep.load() && result.end == TransferEnd::Complete &&
                           attempt.writeFailure.empty() && attempt.badRange.empty();
  if (Terminated() && !wholeAnyway) return {false, {}, {}, attempt.writeFailure.empty()};
  if (!attempt.writeFailure.empty())
    return {false, QT_TRANSLATE_NOOP("kalvora::DownloadThread", "не удалось записать файл"),
            attempt.writeFailure};
  if (attempt.tooLarge) {
    // Nothing of it is kept: a file of that size is no track to go on with.
    std::string reason = QT_TRANSLATE_NOOP("kalvora::DownloadThread", "файл больше %1 MB");
    reason.replace(reason.find("%1"), 2, MegabytesText(host_->maxTrackBytes));
    return {false, reason, "more than " + std::to_string(host_->maxTrackBytes) + " bytes", false};
  }
  if (!attempt.badRange.empty())
    return {false, QT_TRANSLATE_NOOP("kalvora::DownloadThread", "неверный ответ сервера"),
            attempt.badRange};
  if (result.badAnswer)
    return {false, QT_TRANSLATE_NOOP("kalvora::DownloadThread", "неверный ответ сервера"),
            result.error, true};
  if (attempt.complete) return Finish();
  if (result.headReceived && !IsSuccessStatus(attempt.status)) {
    // A 416 says our bytes do not fit the file: they are of no use.
    return {false,
            "HTTP " + std::to_string(attempt.status),
            {},
            attempt.status != kRangeNotSatisfiable};
  }
  if (!result.headReceived)
    return {false, QT_TRANSLATE_NOOP("kalvora::DownloadThread", "нет соединения"), result.error,
            true};
  const std::optional<int64_t>& announced = attempt.announced;
  if (result.end != TransferEnd::Complete || (announced && have != *announced)) {
    std::string cause =
        std::to_string(have) + " of " +
        (announced ? std::to_string(*announced) : std::string("an unknown number of")) +
        " bytes arrived";
    if (!result.error.empty()) cause += ": " + result.error;
    return {false, QT_TRANSLATE_NOOP("kalvora::DownloadThread", "связь прервана"), cause, true};
  }
  if (have == 0) return {false, QT_TRANSLATE_NOOP("kalvora::DownloadThread", "пустой файл"), {}};
  return Finish();
}

TDownloadThread::Outcome TDownloadThread::Finish() {
  if (Item.Tags && MusicFile->Rewrite([this](int fd) { return WriteTrackTags(fd, Item.Name); }) ==
                       TagResult::Failed) {
    // Inserting a tag moves every byte behind it: these are no longer
    // the server's, to go on with or to keep.
    return {false, QT_TRANSLATE_NOOP("kalvora::DownloadThread", "не удалось записать теги"),
            FileFailure(MusicFile->partPath())};
  }
  if (!MusicFile->Commit())
    return {false, QT_TRANSLATE_NOOP("kalvora::DownloadThread", "не удалось сохранить файл"),
            FileFailure(Item.Path)};
  return {true, {}, {}};
}

bool TDownloadThread::KeepForRetry() {
  if (!MusicFile || MusicFile->Size() == 0) return false;
  // The note vouches for the part file's bytes, so they reach the disk
  // before it does: after a power cut a note for bytes that never got there
  // would have the next attempt go on behind them.
  if (!MusicFile->Flush()) return false;  // the part file goes with the worker
  Known.url = Item.Url;
  Known.bytes = MusicFile->Size();
  if (!SaveResumeNote(PartName, Known)) return false;  // the part file goes with the worker
  return MusicFile->Keep();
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
  Left.Sample(now, static_cast<uint32_t>(NowSize));
  const std::optional<int64_t> secondsLeft =
      FullSize == 0 ? std::nullopt : Left.SecondsLeft(static_cast<uint32_t>(FullSize));
  host_->ShowStatus(this, Item.Name, DownloadStatusText(FullSize, NowSize, Speed, secondsLeft));
  Time = Tick();
}

void TDownloadThread::HTTPWorkEnd(const DownloadOutcome& outcome) {
  host_->Call([this, &outcome](DownloadSink& view) { view.DownloadEnded(Item.Name, outcome); });
}

int TDownloadThread::SearchByName(const DownloadSink& view, const std::string& name) {
  const int count = view.RowCount();
  for (int row = 0; row < count; ++row) {
    if (view.RowCaption(row) == name) return row;
  }
  return -1;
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

DownloadHandle StartDownload(std::shared_ptr<DownloadHost> host, TDownloadItem item,
                             WorkerRegistry& registry) {
  auto* worker = new TDownloadThread(std::move(host));
  worker->Item = std::move(item);
  worker->FreeOnTerminate = true;
  DownloadHandle handle = worker->Handle();
  try {
    worker->Start(registry);
  } catch (...) {
    // The thread never ran: the name must not stay blocked.
    worker->control()->running.store(false);
    delete worker;
    throw;
  }
  return handle;
}

}  // namespace kalvora
