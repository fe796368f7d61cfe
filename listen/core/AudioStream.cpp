#include "listen/core/AudioStream.h"

#include <algorithm>

#include "listen/core/InfoFrame.h"
#include "listen/core/Mp3Start.h"

namespace kalvora {
namespace {

// About 0.37 s of audio between the decoder and the output.
constexpr size_t kRingFrames = 16384;
// The shortest the decoder sleeps when the ring is full.
constexpr std::chrono::milliseconds kRingPoll{20};
// Input is fed in blocks, so libmpg123 never holds a copy of the whole file.
constexpr int64_t kFeedBlock = 16 * 1024;

}  // namespace

AudioStream::AudioStream(CookieStore* cookies, const Options& options)
    : decodeOnly_(options.decodeOnly),
      idleLimit_(options.timeout),
      sampleRate_(options.sampleRate > 0 ? options.sampleRate : kEngineRate),
      startLimit_(options.startLimit),
      download_(cookies, mutex_, changed_),
      decoder_(options.sampleRate),
      ring_(kRingFrames, kEngineChannels),
      tap_(sampleRate_) {}

std::unique_ptr<AudioStream> AudioStream::Create(CookieStore* cookies, const Options& options) {
  return std::unique_ptr<AudioStream>(new AudioStream(cookies, options));
}

std::unique_ptr<AudioStream> AudioStream::Open(CookieStore* cookies, const std::string& url,
                                               DownloadProc proc, const Options& options) {
  auto stream = Create(cookies, options);
  if (!stream->Start(url, std::move(proc))) return nullptr;  // the destructor ends the download
  return stream;
}

bool AudioStream::Start(const std::string& url, DownloadProc proc) {
  download_.Start(url, std::move(proc));
  {
    std::unique_lock lock(mutex_);
    if (!Probe(lock)) return false;
  }
  if (!decodeOnly_) decoderThread_ = std::thread([this] { DecodeLoop(); });
  return true;
}

void AudioStream::CancelStart() {
  {
    std::lock_guard lock(mutex_);
    startCancelled_ = true;
    changed_.notify_all();
  }
  download_.Abort();
}

AudioStream::~AudioStream() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  download_.Abort();
  if (decoderThread_.joinable()) decoderThread_.join();
}

bool AudioStream::Probe(std::unique_lock<std::mutex>& lock) {
  // Every new byte buys a start more time, but never more than its whole
  // allowance: a server that trickles cannot hold it for ever.
  const auto now = [] { return std::chrono::steady_clock::now(); };
  const auto giveUp = now() + startLimit_;
  auto idleUntil = now() + idleLimit_;
  int64_t seen = 0;
  int64_t limit = -1;
  for (;;) {
    if (startCancelled_) return false;
    const int64_t arrived = download_.Arrived();
    if (arrived > seen) {
      seen = arrived;
      idleUntil = now() + idleLimit_;
    }
    CheckClaims();
    const int64_t feedable = std::min(std::max<int64_t>(claimsChecked_, 0), arrived);
    if (fed_ < feedable) {
      const ProbeStep step = FeedProbe(feedable, arrived, limit);
      if (step != ProbeStep::NeedMore) return step == ProbeStep::Format;
      if (now() >= giveUp) return false;
      continue;
    }
    if (download_.Finished() && fed_ >= arrived) return false;
    if (now() >= giveUp) return false;
    changed_.wait_until(lock, std::min(idleUntil, giveUp));
    if (now() >= idleUntil && download_.Arrived() == seen) return false;
  }
}

AudioStream::ProbeStep AudioStream::FeedProbe(int64_t feedable, int64_t arrived, int64_t& limit) {
  // A size past what a stream may keep is not taken either: the decoder
  // would walk every frame it implies to estimate the length.
  if (fed_ == 0 && download_.Announced())
    decoder_.SetFileSize(std::min(*download_.Announced(), kMaxStreamBytes));
  if (limit < 0 && (arrived >= 10 || download_.Finished())) {
    limit = Id3v2Size(download_.Data(), arrived) + kFrameSearchLimit;
  }
  FeedMore(feedable);
  const ProbeStep step = DecodeToFormat();
  if (step == ProbeStep::NeedMore && limit >= 0 && fed_ > limit) return ProbeStep::Failed;
  return step;
}

AudioStream::ProbeStep AudioStream::DecodeToFormat() {
  for (;;) {
    const int16_t* pcm = nullptr;
    size_t bytes = 0;
    const Mp3Decoder::Result result = decoder_.DecodeFrame(&pcm, &bytes);
    if (result == Mp3Decoder::Result::NewFormat) {
      const auto frames = decoder_.LengthFrames();
      length_.store(frames ? *frames * kBytesPerFrame : -1, std::memory_order_release);
      return ProbeStep::Format;
    }
    if (result == Mp3Decoder::Result::NeedMore) return ProbeStep::NeedMore;
    if (result != Mp3Decoder::Result::Frame) return ProbeStep::Failed;
  }
}

void AudioStream::CheckClaims() {
  const int64_t arrived = download_.Arrived();
  const bool finished = download_.Finished();
  if (tagEnd_ < 0) {
    if (arrived < 10 && !finished) return;
    tagEnd_ = Id3v2Size(download_.Data(), arrived);
    claimsChecked_ = tagEnd_;
  }
  // Each place is looked at once all a header there could use has arrived,
  // and the decoder is fed only what has been looked at.
  const int64_t ready = finished ? arrived : arrived - static_cast<int64_t>(kInfoFrameReach);
  if (claimsChecked_ >= ready) return;
  // The most the file can be: what the server announced or sent, and never
  // more than a stream may keep.
  int64_t fileBytes = kMaxStreamBytes;
  if (download_.Announced()) fileBytes = std::min(*download_.Announced(), fileBytes);
  if (finished) fileBytes = arrived;
  const char* data = download_.Data();
  for (; claimsChecked_ < ready; ++claimsChecked_) {
    const auto claim =
        InfoFrameClaimAt(data + claimsChecked_, static_cast<size_t>(arrived - claimsChecked_));
    if (claim && !ClaimFits(*claim, fileBytes) && !claimDistrusted_) {
      decoder_.IgnoreInfoFrame();
      claimDistrusted_ = true;
    }
  }
}

bool AudioStream::FeedMore(int64_t upTo) {
  const int64_t arrived = upTo >= 0 ? std::min(upTo, download_.Arrived()) : download_.Arrived();
  if (fed_ >= arrived) return false;
  const int64_t count = std::min(kFeedBlock, arrived - fed_);
  decoder_.Feed(download_.Data() + fed_, static_cast<size_t>(count));
  fed_ += count;
  return true;
}

AudioStream::Step AudioStream::Produce(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    const int16_t* pcm = nullptr;
    size_t bytes = 0;
    // Only the decoding thread uses the decoder, so it decodes unlocked.
    lock.unlock();
    const Mp3Decoder::Result result = decoder_.DecodeFrame(&pcm, &bytes);
    lock.lock();
    switch (result) {
      case Mp3Decoder::Result::Frame:
        if (bytes == 0) continue;
        pending_ = pcm;
        pendingFrames_ = bytes / static_cast<size_t>(kBytesPerFrame);
        return Step::Frame;
      case Mp3Decoder::Result::NewFormat:
        continue;
      case Mp3Decoder::Result::NeedMore:
        if (FeedMore()) continue;
        if (download_.Finished()) {
          MarkEnded();
          return Step::Ended;
        }
        changed_.wait(lock);
        return Step::Waited;
      case Mp3Decoder::Result::Done:
      case Mp3Decoder::Result::Error:
        MarkEnded();
        return Step::Ended;
    }
  }
}

void AudioStream::MarkEnded() {
  decodeEnded_ = true;
  // The announced length was an estimate, or the data ended early: from now
  // on the length is what was really decoded, so the end position equals it.
  length_.store(decodedPos_, std::memory_order_release);
  endedEpoch_.store(handledEpoch_, std::memory_order_release);
}

void AudioStream::ApplySeek(std::unique_lock<std::mutex>&) {
  handledEpoch_ = requestedEpoch_;
  pending_ = nullptr;
  pendingFrames_ = 0;
  int64_t input = 0;
  const auto reached = decoder_.FeedSeek(requestedTarget_ / kBytesPerFrame, &input);
  if (reached) {
    // Past what has been fed the decoder asks for input from `input` on; the
    // whole file is kept, so it is there now or will be once it arrives.
    fed_ = input;
    // Until it has seen the input there, libmpg123 answers 0 for where it
    // will be; it then decodes from the frame asked for, to the sample.
    decodedPos_ = (*reached > 0 ? *reached * kBytesPerFrame : requestedTarget_);
    decodeEnded_ = false;
    flushPos_.store(decodedPos_, std::memory_order_relaxed);
    flushWrite_.store(ring_.WriteCount(), std::memory_order_relaxed);
  } else {
    // Could not seek: playback goes on from where it was.
    flushPos_.store(-1, std::memory_order_relaxed);
    flushWrite_.store(0, std::memory_order_relaxed);
    if (decodeEnded_) endedEpoch_.store(handledEpoch_, std::memory_order_release);
  }
  flushEpoch_.store(handledEpoch_, std::memory_order_release);
}

void AudioStream::DecodeLoop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (requestedEpoch_ != handledEpoch_) {
      ApplySeek(lock);
      continue;
    }
    if (pendingFrames_ > 0) {
      const size_t written = ring_.Write(pending_, pendingFrames_);
      pending_ += written * kEngineChannels;
      pendingFrames_ -= written;
      decodedPos_ += static_cast<int64_t>(written) * kBytesPerFrame;
      if (pendingFrames_ > 0) changed_.wait_for(lock, RefillWait());
      continue;
    }
    if (decodeEnded_) {
      changed_.wait(lock);
      continue;
    }
    Produce(lock);
  }
}

// A full ring is left to drain to half before the decoder comes back: one
// wake-up a refill instead of one every few milliseconds, with still half the
// ring's time in hand when it does. A seek or a stop wakes it at once.
std::chrono::milliseconds AudioStream::RefillWait() const {
  const size_t queued = ring_.Available();
  const size_t half = kRingFrames / 2;
  if (queued <= half) return kRingPoll;
  const auto drain = std::chrono::milliseconds(static_cast<int64_t>(queued - half) * 1000 /
                                               static_cast<int64_t>(sampleRate_));
  return std::max(kRingPoll, drain);
}

void AudioStream::TakeFlush() {
  const uint32_t epoch = flushEpoch_.load(std::memory_order_acquire);
  if (epoch == playingEpoch_.load(std::memory_order_relaxed)) return;
  ring_.SkipTo(flushWrite_.load(std::memory_order_relaxed));
  const int64_t position = flushPos_.load(std::memory_order_relaxed);
  if (position >= 0) played_.store(position, std::memory_order_relaxed);
  reachedEnd_.store(false, std::memory_order_relaxed);
  playingEpoch_.store(epoch, std::memory_order_release);
}

void AudioStream::Render(int32_t* mix, int16_t* scratch, size_t frames,
                         std::chrono::steady_clock::time_point heardAt) {
  TakeFlush();
  if (state_.load(std::memory_order_acquire) != State::Playing) return;
  const uint32_t epoch = playingEpoch_.load(std::memory_order_relaxed);
  if (seekEpoch_.load(std::memory_order_acquire) != epoch) {
    // Silence until the decoder has moved, rather than the old place's audio.
    starving_.store(true, std::memory_order_relaxed);
    return;
  }
  const size_t count = ring_.Read(scratch, frames);
  if (count > 0) {
    tap_.Record(scratch, count, heardAt);
    const float volume = volume_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < count * kEngineChannels; ++i) {
      mix[i] += static_cast<int32_t>(static_cast<float>(scratch[i]) * volume);
    }
    played_.fetch_add(static_cast<int64_t>(count) * kBytesPerFrame, std::memory_order_relaxed);
  }
  if (count == frames) {
    starving_.store(false, std::memory_order_relaxed);
    return;
  }
  if (endedEpoch_.load(std::memory_order_acquire) == static_cast<int64_t>(epoch) &&
      ring_.Available() == 0) {
    reachedEnd_.store(true, std::memory_order_relaxed);
    starving_.store(false, std::memory_order_relaxed);
    State playing = State::Playing;
    state_.compare_exchange_strong(playing, State::Stopped, std::memory_order_acq_rel);
  } else {
    starving_.store(true, std::memory_order_relaxed);
  }
}

void AudioStream::RequestSeek(int64_t bytes) {
  ++requestedEpoch_;
  requestedTarget_ = bytes;
  seekTarget_.store(bytes, std::memory_order_relaxed);
  seekEpoch_.store(requestedEpoch_, std::memory_order_release);
  changed_.notify_all();
}

bool AudioStream::Play(bool restart) {
  if (decodeOnly_) return false;
  std::lock_guard lock(mutex_);
  // A seek made since the end says where to go on from, though the output
  // (at rest once nothing plays) has not taken it yet and the end still
  // stands. The epoch is read first: once it is taken, so is its end's reset.
  const bool seekTaken =
      playingEpoch_.load(std::memory_order_acquire) == seekEpoch_.load(std::memory_order_relaxed);
  if (restart || (seekTaken && reachedEnd_.load(std::memory_order_relaxed))) RequestSeek(0);
  state_.store(State::Playing, std::memory_order_release);
  return true;
}

bool AudioStream::Pause() {
  State playing = State::Playing;
  return state_.compare_exchange_strong(playing, State::Paused, std::memory_order_acq_rel);
}

bool AudioStream::Stop() {
  state_.store(State::Stopped, std::memory_order_release);
  return true;
}

ChannelActive AudioStream::Active() const {
  switch (state_.load(std::memory_order_acquire)) {
    case State::Playing:
      return starving_.load(std::memory_order_relaxed) ? ChannelActive::Stalled
                                                       : ChannelActive::Playing;
    case State::Paused:
      return ChannelActive::Paused;
    case State::Stopped:
      break;
  }
  return ChannelActive::Stopped;
}

int64_t AudioStream::Position() const {
  if (seekEpoch_.load(std::memory_order_acquire) != playingEpoch_.load(std::memory_order_acquire)) {
    return seekTarget_.load(std::memory_order_relaxed);
  }
  return played_.load(std::memory_order_relaxed);
}

bool AudioStream::SetPosition(int64_t bytes) {
  const int64_t length = Length();
  if (bytes < 0 || (length >= 0 && bytes > length)) return false;
  std::lock_guard lock(mutex_);
  RequestSeek(bytes - bytes % kBytesPerFrame);
  return true;
}

int64_t AudioStream::FilePosition(kalvora::FilePosition mode) const {
  return mode == FilePosition::End ? download_.Size() : download_.Arrived();
}

int64_t AudioStream::GetData(void* buffer, int64_t bytes) {
  if (!decodeOnly_ || bytes < 0) return -1;
  std::lock_guard pull(pullMutex_);
  std::unique_lock lock(mutex_);
  if (requestedEpoch_ != handledEpoch_) ApplySeek(lock);
  TakeFlush();
  auto* target = static_cast<int16_t*>(buffer);
  const size_t wanted = static_cast<size_t>(bytes / kBytesPerFrame);
  size_t done = 0;
  while (done < wanted && !stopping_) {
    if (pendingFrames_ > 0) {
      const size_t count = std::min(wanted - done, pendingFrames_);
      std::memcpy(target + done * kEngineChannels, pending_,
                  count * static_cast<size_t>(kBytesPerFrame));
      pending_ += count * kEngineChannels;
      pendingFrames_ -= count;
      decodedPos_ += static_cast<int64_t>(count) * kBytesPerFrame;
      done += count;
      continue;
    }
    if (decodeEnded_) break;
    Produce(lock);
  }
  if (done > 0) tap_.Record(target, done);
  played_.fetch_add(static_cast<int64_t>(done) * kBytesPerFrame, std::memory_order_relaxed);
  if (decodeEnded_ && pendingFrames_ == 0) reachedEnd_.store(true, std::memory_order_relaxed);
  return static_cast<int64_t>(done) * kBytesPerFrame;
}

}  // namespace kalvora
