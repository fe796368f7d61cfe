#pragma once
// A handle-based audio engine in the manner the player expects: URL streams
// that download the whole file into memory while they decode and play,
// positions and lengths in bytes of decoded 16-bit PCM, volume and FFT data.
// All calls are thread-safe; the user-interface thread polls them from timers.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kalvora {

class CookieStore;
class AudioOutput;

using HSTREAM = uint32_t;  // 0 means no stream

// A stream start fails once this long has passed without a new byte, or this
// long in all, however slowly the bytes keep coming.
inline constexpr std::chrono::milliseconds kStartIdleLimit{10000};
inline constexpr std::chrono::milliseconds kStartTotalLimit{30000};

enum class ChannelActive { Stopped = 0, Playing = 1, Stalled = 2, Paused = 3 };

enum class FilePosition {
  End,     // the file's size in bytes (as announced, else what has arrived)
  Buffer,  // how much of the file has been downloaded so far
};

enum class StreamMode {
  Play,        // mixed into the output once played
  DecodeOnly,  // never played: the caller pulls its PCM with ChannelGetData
};

// Called on the engine's download thread for each block received, and once
// with a null buffer when the whole file has arrived (or the download ended;
// for a stream being freed, on the thread that frees it).
using DownloadProc = std::function<void(const void* buffer, uint32_t length)>;

class AudioEngine {
 public:
  // `cookies` is the program's cookie store (may be null); `output` the
  // device the samples go to (the desktop's sound server or PortAudio, or
  // the paced null output in tests).
  AudioEngine(CookieStore* cookies, std::unique_ptr<AudioOutput> output);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // Opens the output at `frequency` Hz, stereo. False when it cannot; every
  // stream creation then fails.
  bool Init(int frequency);

  // Connects, buffers the start of the file and returns a stream that keeps
  // downloading in the background; 0 on any failure (no output, no
  // connection, an error status, a body that is not MP3, a start that took
  // too long). It waits, so it belongs on a thread that may.
  HSTREAM StreamCreateURL(const std::string& url, DownloadProc proc);
  HSTREAM StreamCreateURL(const std::string& url, DownloadProc proc, StreamMode mode);
  // Stops the stream and ends its download: its DownloadProc is not called
  // after this returns. Its threads and memory are let go of on a worker of
  // the engine's, so this never waits for them.
  bool StreamFree(HSTREAM stream);
  // From any thread, for the program's end: every stream start under way
  // fails now, and every later one at once.
  void AbortStarts();
  // From any thread: every stream start under way fails now; later ones go
  // on as usual (a newer choice takes the place of a waiting start).
  void CancelStarts();
  // -1 for an unknown stream.
  int64_t StreamGetFilePosition(HSTREAM stream, FilePosition mode);

  // Starts, or resumes where paused or stopped; with `restart`, or once the
  // stream has played to its end, from the beginning. False for a
  // decode-only stream.
  bool ChannelPlay(HSTREAM stream, bool restart);
  // False when the stream is not playing.
  bool ChannelPause(HSTREAM stream);
  ChannelActive ChannelIsActive(HSTREAM stream);

  // Length and position in bytes of decoded 16-bit PCM (all channels); -1 on
  // error. Once the stream has played to its end the position equals the length.
  int64_t ChannelGetLength(HSTREAM stream);
  int64_t ChannelGetPosition(HSTREAM stream);
  bool ChannelSetPosition(HSTREAM stream, int64_t bytes);
  // Seconds of a byte position of that stream; -1 on error.
  double ChannelBytes2Seconds(HSTREAM stream, int64_t bytes);

  // 0 silent .. 1 full.
  bool ChannelSetVolume(HSTREAM stream, float volume);

  // 1024 magnitudes (about 0 to 1) of a 2048-sample Hann-windowed FFT of what
  // the output plays now; writes nothing and returns false on failure. The
  // samples are taken before the stream's volume, so muting does not empty it.
  bool ChannelGetFFT2048(HSTREAM stream, float* magnitudes1024);

  // Decode-only streams: up to `bytes` bytes of PCM into `buffer`, decoding
  // as fast as it can and waiting only for the download; the count written,
  // 0 at the end, -1 on error.
  int64_t ChannelGetData(HSTREAM stream, void* buffer, int64_t bytes);

  // How long stream creation waits for the server without a new byte
  // before it fails (kStartIdleLimit unless set).
  void SetNetTimeout(std::chrono::milliseconds timeout);
  // How long stream creation may take in all (kStartTotalLimit unless set).
  void SetStartLimit(std::chrono::milliseconds limit);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kalvora
