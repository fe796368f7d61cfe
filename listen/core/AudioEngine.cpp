#include "listen/core/AudioEngine.h"

#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "base/WorkerRegistry.h"
#include "listen/core/AudioOutput.h"
#include "listen/core/AudioStream.h"
#include "listen/core/Mixer.h"
#include "listen/core/OutputSwitch.h"
#include "listen/core/SpectrumAnalyser.h"

namespace kalvora {

struct AudioEngine::Impl {
  CookieStore* cookies = nullptr;
  std::unique_ptr<AudioOutput> output;
  Mixer mixer;

  // Guards the handle table and the settings; never held while a stream is
  // created or freed, nor while the output opens, nor by the output thread.
  std::mutex mutex;
  // One Init at a time, held for all of it.
  std::mutex initMutex;
  std::map<HSTREAM, std::shared_ptr<AudioStream>> streams;
  HSTREAM nextHandle = 1;
  bool initialised = false;
  int sampleRate = kEngineRate;
  std::chrono::milliseconds timeout = kStartIdleLimit;
  std::chrono::milliseconds startLimit = kStartTotalLimit;
  // Streams being started, for AbortStarts.
  std::set<AudioStream*> starting;
  // Never cleared: after AbortStarts this engine creates no more streams.
  bool startsAborted = false;

  // Serialises use of the one transform object, apart from `mutex` so that a transform does not
  // hold up handle lookups.
  std::mutex fftMutex;
  Fft2048 fft;

  // Set by Init; starts the open output when a stream plays and stops it
  // once none does.
  std::unique_ptr<OutputSwitch> outputSwitch;

  // Stalled counts as playing: a starved stream recovers only when the output renders it again, so
  // resting the output then would leave it stuck. Takes `mutex`, so it must not be called with
  // that held.
  bool AnyPlaying() {
    std::lock_guard lock(mutex);
    for (const auto& [handle, stream] : streams) {
      const ChannelActive active = stream->Active();
      if (active == ChannelActive::Playing || active == ChannelActive::Stalled) return true;
    }
    return false;
  }

  // Joins freed streams' threads and unmaps their files; declared last, so
  // that it is the first to go and waits for them while the rest still stands.
  WorkerRegistry releases;

  std::shared_ptr<AudioStream> Find(HSTREAM handle) {
    std::lock_guard lock(mutex);
    const auto found = streams.find(handle);
    return found == streams.end() ? nullptr : found->second;
  }
};

AudioEngine::AudioEngine(CookieStore* cookies, std::unique_ptr<AudioOutput> output)
    : impl_(std::make_unique<Impl>()) {
  impl_->cookies = cookies;
  impl_->output = std::move(output);
}

AudioEngine::~AudioEngine() {
  // The switch goes first, as it uses the output and calls back into Impl. Closing the output next
  // ends rendering before the streams are taken from the mixer.
  impl_->outputSwitch.reset();
  if (impl_->output) impl_->output->Close();
  std::map<HSTREAM, std::shared_ptr<AudioStream>> streams;
  {
    std::lock_guard lock(impl_->mutex);
    // Swapped into a local map so that the streams are destroyed after the lock is released, yet
    // before Impl and its mixer go.
    streams.swap(impl_->streams);
  }
  for (auto& [handle, stream] : streams) impl_->mixer.Remove(stream.get());
}

bool AudioEngine::Init(int frequency) {
  // Opening a device may wait seconds for a sound server; the window's
  // calls take `mutex` meanwhile, so it is held only to look and to publish.
  std::lock_guard initLock(impl_->initMutex);
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->initialised || !impl_->output || frequency <= 0) return false;
  }
  Mixer* mixer = &impl_->mixer;
  if (!impl_->output->Open(frequency, kEngineChannels,
                           [mixer, frequency](int16_t* samples, size_t frames,
                                              std::chrono::steady_clock::time_point heardAt) {
                             mixer->Render(samples, frames, heardAt, frequency);
                           })) {
    return false;
  }
  // Started once to be sure it can be, then left to rest until a stream plays.
  if (!impl_->output->Start()) {
    impl_->output->Close();
    return false;
  }
  impl_->output->Stop();
  Impl* impl = impl_.get();
  auto outputSwitch = std::make_unique<OutputSwitch>(
      *impl_->output, [impl] { return impl->AnyPlaying(); }, std::chrono::milliseconds(500));
  std::lock_guard lock(impl_->mutex);
  impl_->outputSwitch = std::move(outputSwitch);
  impl_->sampleRate = frequency;
  impl_->initialised = true;
  return true;
}

HSTREAM AudioEngine::StreamCreateURL(const std::string& url, DownloadProc proc) {
  return StreamCreateURL(url, std::move(proc), StreamMode::Play);
}

HSTREAM AudioEngine::StreamCreateURL(const std::string& url, DownloadProc proc, StreamMode mode) {
  AudioStream::Options options;
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->initialised) return 0;
    options.sampleRate = impl_->sampleRate;
    options.timeout = impl_->timeout;
    options.startLimit = impl_->startLimit;
  }
  options.decodeOnly = mode == StreamMode::DecodeOnly;
  std::shared_ptr<AudioStream> stream = AudioStream::Create(impl_->cookies, options);
  {
    std::lock_guard lock(impl_->mutex);
    // Checked under the same lock as the insertion: AbortStarts either finds this stream in
    // `starting` or has already set the flag seen here.
    if (impl_->startsAborted) return 0;
    impl_->starting.insert(stream.get());
  }
  // May wait on the network up to the start limit, so no lock is held; other calls, AbortStarts
  // among them, go on meanwhile.
  const bool started = stream->Start(url, std::move(proc));
  {
    std::lock_guard lock(impl_->mutex);
    // Taken out before the stream can be destroyed, as `starting` holds plain pointers.
    impl_->starting.erase(stream.get());
  }
  if (!started) return 0;
  // Done before the handle exists, so no StreamFree can come first and leave the mixer with a
  // dangling pointer.
  if (!stream->decodeOnly()) impl_->mixer.Add(stream.get());
  std::lock_guard lock(impl_->mutex);
  // Handles wrap: after 4294967295 the next is 0, which means no stream, so the loop moves on to
  // 1, or to 2 if 1 is still in use.
  HSTREAM handle = impl_->nextHandle;
  while (handle == 0 || impl_->streams.contains(handle)) ++handle;
  impl_->nextHandle = handle + 1;
  impl_->streams.emplace(handle, std::move(stream));
  return handle;
}

bool AudioEngine::StreamFree(HSTREAM handle) {
  std::shared_ptr<AudioStream> stream;
  {
    std::lock_guard lock(impl_->mutex);
    const auto found = impl_->streams.find(handle);
    if (found == impl_->streams.end()) return false;
    // Leaving the table first makes a second free of the same handle return false.
    stream = std::move(found->second);
    impl_->streams.erase(found);
  }
  impl_->mixer.Remove(stream.get());
  stream->Stop();
  stream->EndDownload();
  // Joining its threads and giving back a file of up to kMaxStreamBytes
  // take time the caller (the window's thread) does not have.
  try {
    impl_->releases.Start([owned = std::move(stream)]() mutable { owned.reset(); }, nullptr);
  } catch (const std::system_error&) {
    // No thread to be had: the stream goes here, when the last copy does.
  }
  return true;
}

void AudioEngine::AbortStarts() {
  std::lock_guard lock(impl_->mutex);
  impl_->startsAborted = true;
  // The pointers are valid here because a creator must take this lock to remove its stream before
  // letting go of it.
  for (AudioStream* stream : impl_->starting) stream->CancelStart();
}

void AudioEngine::CancelStarts() {
  std::lock_guard lock(impl_->mutex);
  for (AudioStream* stream : impl_->starting) stream->CancelStart();
}

int64_t AudioEngine::StreamGetFilePosition(HSTREAM handle, FilePosition mode) {
  const auto stream = impl_->Find(handle);
  return stream ? stream->FilePosition(mode) : -1;
}

bool AudioEngine::ChannelPlay(HSTREAM handle, bool restart) {
  const auto stream = impl_->Find(handle);
  if (!stream || !stream->Play(restart)) return false;
  OutputSwitch* outputSwitch = nullptr;
  {
    std::lock_guard lock(impl_->mutex);
    outputSwitch = impl_->outputSwitch.get();
  }
  // Called after the stream is set playing, so that the switch's check finds it, and without
  // `mutex`, which that check takes.
  if (outputSwitch) outputSwitch->Wake();
  return true;
}

bool AudioEngine::ChannelPause(HSTREAM handle) {
  const auto stream = impl_->Find(handle);
  return stream && stream->Pause();
}

ChannelActive AudioEngine::ChannelIsActive(HSTREAM handle) {
  const auto stream = impl_->Find(handle);
  return stream ? stream->Active() : ChannelActive::Stopped;
}

int64_t AudioEngine::ChannelGetLength(HSTREAM handle) {
  const auto stream = impl_->Find(handle);
  return stream ? stream->Length() : -1;
}

int64_t AudioEngine::ChannelGetPosition(HSTREAM handle) {
  const auto stream = impl_->Find(handle);
  return stream ? stream->Position() : -1;
}

bool AudioEngine::ChannelSetPosition(HSTREAM handle, int64_t bytes) {
  const auto stream = impl_->Find(handle);
  return stream && stream->SetPosition(bytes);
}

double AudioEngine::ChannelBytes2Seconds(HSTREAM handle, int64_t bytes) {
  const auto stream = impl_->Find(handle);
  if (!stream || bytes < 0) return -1;
  int rate = 0;
  {
    std::lock_guard lock(impl_->mutex);
    rate = impl_->sampleRate;
  }
  // The rate is the engine's, not the file's: at 44100 Hz and 4 bytes a frame, 352800 bytes are
  // 2.0 seconds.
  return static_cast<double>(bytes) / static_cast<double>(rate * kBytesPerFrame);
}

bool AudioEngine::ChannelSetVolume(HSTREAM handle, float volume) {
  const auto stream = impl_->Find(handle);
  // Written as a negation so that NaN is refused along with negative volumes; 1.5 is accepted and
  // becomes 1.
  if (!stream || !(volume >= 0.0f)) return false;
  stream->SetVolume(volume > 1.0f ? 1.0f : volume);
  return true;
}

bool AudioEngine::ChannelGetFFT2048(HSTREAM handle, float* magnitudes1024) {
  const auto stream = impl_->Find(handle);
  if (!stream || !magnitudes1024) return false;
  std::array<float, kFftSize> samples{};
  stream->Snapshot(samples.data(), std::chrono::steady_clock::now());
  std::lock_guard lock(impl_->fftMutex);
  impl_->fft.Magnitudes(samples.data(), magnitudes1024);
  return true;
}

int64_t AudioEngine::ChannelGetData(HSTREAM handle, void* buffer, int64_t bytes) {
  const auto stream = impl_->Find(handle);
  if (!stream || !buffer) return -1;
  // May wait for the download, with no engine lock held. Only whole frames are written: a request
  // for 10 bytes yields at most 8. A stream made for playing gives -1.
  return stream->GetData(buffer, bytes);
}

void AudioEngine::SetNetTimeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(impl_->mutex);
  // Affects streams created from now on; one already starting keeps the value it copied.
  impl_->timeout = timeout;
}

void AudioEngine::SetStartLimit(std::chrono::milliseconds limit) {
  std::lock_guard lock(impl_->mutex);
  impl_->startLimit = limit;
}

}  // namespace kalvora
