#pragma once
// One URL stream: its download, its decoder and the state the output thread
// plays it from.
//
// Threads: the download thread appends the file; the decoder thread feeds
// libmpg123 from it and writes PCM into a lock-free ring; the output thread
// (Render) reads the ring and never takes a lock. Controls from other threads
// take the stream's mutex briefly; the output thread sees them through atomics.
// A seek is an epoch: the decoder seeks and marks where in the ring the new
// audio starts, and the output thread skips to that mark.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "listen/core/AudioEngine.h"
#include "listen/core/Mp3Decoder.h"
#include "listen/core/PcmRing.h"
#include "listen/core/SpectrumAnalyser.h"
#include "listen/core/StreamDownload.h"

namespace kalvora {

class AudioStream {
 public:
  struct Options {
    int sampleRate = kEngineRate;
    // No decoder thread and no place in the mix: the caller pulls PCM with
    // GetData as fast as it wants.
    bool decodeOnly = false;
    // How long a start waits without a new byte, and how long it may take
    // in all however the bytes come.
    std::chrono::milliseconds timeout = kStartIdleLimit;
    std::chrono::milliseconds startLimit = kStartTotalLimit;
  };

  // A stream that has not connected yet.
  static std::unique_ptr<AudioStream> Create(CookieStore* cookies, const Options& options);
  // Connects and decodes until the format is known; false on any failure,
  // the stream is then of no further use.
  bool Start(const std::string& url, DownloadProc proc);
  // From any thread: a Start under way fails now, and a later one at once.
  void CancelStart();
  // Create and Start in one; null on any failure.
  static std::unique_ptr<AudioStream> Open(CookieStore* cookies, const std::string& url,
                                           DownloadProc proc, const Options& options);
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  bool decodeOnly() const { return decodeOnly_; }

  bool Play(bool restart);
  bool Pause();
  bool Stop();
  // Ends the download; its last report is made before this returns.
  void EndDownload() { download_.EndReports(); }
  ChannelActive Active() const;
  int64_t Length() const { return length_.load(std::memory_order_acquire); }
  int64_t Position() const;
  bool SetPosition(int64_t bytes);
  void SetVolume(float volume) { volume_.store(volume, std::memory_order_relaxed); }
  int64_t FilePosition(FilePosition mode) const;
  // The window that ends where the listener is at `now`.
  void Snapshot(float* samples, std::chrono::steady_clock::time_point now) const {
    tap_.Snapshot(samples, now);
  }

  // Output thread: adds up to `frames` frames of this stream, at its volume,
  // to `mix`; `scratch` has room for `frames` frames; the first of them is
  // heard at `heardAt`.
  void Render(int32_t* mix, int16_t* scratch, size_t frames,
              std::chrono::steady_clock::time_point heardAt);

  // Decode-only streams: fills `buffer` with up to `bytes` bytes of PCM,
  // waiting for the download when it must; the count given, 0 at the end.
  int64_t GetData(void* buffer, int64_t bytes);

 private:
  enum class State { Stopped, Playing, Paused };
  enum class Step { Frame, Waited, Ended };
  // Where the search for the first frame's format stands.
  enum class ProbeStep { Format, NeedMore, Failed };

  AudioStream(CookieStore* cookies, const Options& options);
  bool Probe(std::unique_lock<std::mutex>& lock);
  // Feeds the decoder one more block of the `feedable` bytes and decodes
  // what it makes of them. NeedMore past `limit` (set here once the tag's
  // end is known) is Failed: no frame came where one had to be.
  ProbeStep FeedProbe(int64_t feedable, int64_t arrived, int64_t& limit);
  // Decodes what the decoder holds up to the first format, or until it
  // needs more; Failed when the data is no MP3.
  ProbeStep DecodeToFormat();
  // Looks for frame counts the file cannot hold in what has arrived, so
  // that the decoder never takes one.
  void CheckClaims();
  Step Produce(std::unique_lock<std::mutex>& lock);
  // Feeds the next block of what has arrived, up to `upTo` when that is not -1.
  bool FeedMore(int64_t upTo = -1);
  void DecodeLoop();
  void ApplySeek(std::unique_lock<std::mutex>& lock);
  void MarkEnded();
  void TakeFlush();
  std::chrono::milliseconds RefillWait() const;
  void RequestSeek(int64_t bytes);

  const bool decodeOnly_;
  const std::chrono::milliseconds idleLimit_;
  const int sampleRate_;
  const std::chrono::milliseconds startLimit_;

  std::mutex mutex_;
  std::condition_variable changed_;
  StreamDownload download_;

  // Decoder side: only the thread that decodes touches these.
  Mp3Decoder decoder_;
  int64_t fed_ = 0;  // file offset fed to the decoder next
  const int16_t* pending_ = nullptr;
  size_t pendingFrames_ = 0;  // of the last decoded frame, not yet passed on
  int64_t decodedPos_ = 0;    // byte position of the next PCM passed on
  bool decodeEnded_ = false;
  // Start of the audio after any ID3v2 tag, -1 until known; the file
  // offset up to which frame counts have been looked for.
  int64_t tagEnd_ = -1;
  int64_t claimsChecked_ = -1;
  bool claimDistrusted_ = false;
  uint32_t handledEpoch_ = 0;
  std::mutex pullMutex_;  // one GetData at a time

  // Under mutex_.
  bool stopping_ = false;
  bool startCancelled_ = false;
  uint32_t requestedEpoch_ = 0;
  int64_t requestedTarget_ = 0;
  std::thread decoderThread_;

  PcmRing ring_;
  SampleTap tap_;

  std::atomic<State> state_{State::Stopped};
  std::atomic<bool> starving_{false};
  std::atomic<bool> reachedEnd_{false};
  std::atomic<float> volume_{1.0f};
  std::atomic<int64_t> length_{-1};
  std::atomic<int64_t> played_{0};
  // A seek waiting for the output thread: its epoch and target.
  std::atomic<uint32_t> seekEpoch_{0};
  std::atomic<int64_t> seekTarget_{0};
  // Published by the decoder for the output thread.
  std::atomic<uint32_t> flushEpoch_{0};
  std::atomic<uint64_t> flushWrite_{0};
  std::atomic<int64_t> flushPos_{0};
  std::atomic<int64_t> endedEpoch_{-1};  // the epoch whose decoding has ended
  // The epoch the output thread plays.
  std::atomic<uint32_t> playingEpoch_{0};
};

}  // namespace kalvora
