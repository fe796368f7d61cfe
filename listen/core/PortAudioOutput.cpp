#include <chrono>
#include <memory>

#include "listen/core/AudioOutput.h"
#include "listen/core/PortAudioLibrary.h"

namespace kalvora {
namespace {

// What the device may hold ahead of the listener, in seconds. A sound
// server's default low latency (under 10 ms through ALSA) wakes the
// callback and the server's own thread hundreds of times a second, costs
// about 2 % of a core more while playing, and underruns on a busy machine;
// a tenth of a second is still quicker than a person notices after a
// pause or a seek. The spectrum looks behind it, so it stays in step.
constexpr double kOutputLatency = 0.1;

// PortAudio's functions. Only reached once a session has found the library
// there.
const PortAudioLibrary& pa() { return *PortAudio(); }

// PortAudio's library-wide initialisation is counted by PortAudio itself, so
// each output holds one reference for as long as it is open.
class PortAudioSession {
 public:
  PortAudioSession() : ok_(PortAudio() && pa().Initialize() == paNoError) {}
  ~PortAudioSession() {
    if (ok_) pa().Terminate();
  }
  PortAudioSession(const PortAudioSession&) = delete;
  PortAudioSession& operator=(const PortAudioSession&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// The one owner of an open PortAudio stream.
class PaStreamHandle {
 public:
  PaStreamHandle() = default;
  explicit PaStreamHandle(PaStream* stream) : stream_(stream) {}
  ~PaStreamHandle() { Reset(); }
  PaStreamHandle(PaStreamHandle&& other) noexcept : stream_(other.stream_) {
    other.stream_ = nullptr;
  }
  PaStreamHandle& operator=(PaStreamHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      stream_ = other.stream_;
      other.stream_ = nullptr;
    }
    return *this;
  }
  PaStream* get() const { return stream_; }
  void Reset() {
    if (stream_) pa().CloseStream(stream_);
    stream_ = nullptr;
  }

 private:
  PaStream* stream_ = nullptr;
};

class PortAudioOutput final : public AudioOutput {
 public:
  ~PortAudioOutput() override { Close(); }

  bool Open(int sampleRate, int channels, RenderFn render) override {
    Close();
    if (sampleRate <= 0 || channels <= 0 || !render) return false;
    auto session = std::make_unique<PortAudioSession>();
    if (!session->ok()) return false;
    render_ = std::move(render);
    PaStream* raw = nullptr;
    const PaDeviceIndex device = pa().GetDefaultOutputDevice();
    // paNoDevice on a machine without a sound device.
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : pa().GetDeviceInfo(device);
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = channels;
    parameters.sampleFormat = paInt16;
    parameters.suggestedLatency = kOutputLatency;
    if (!info ||
        pa().OpenStream(&raw, nullptr, &parameters, sampleRate, paFramesPerBufferUnspecified,
                        paNoFlag, &PortAudioOutput::Callback, this) != paNoError) {
      render_ = nullptr;
      return false;
    }
    session_ = std::move(session);
    stream_ = PaStreamHandle(raw);
    const PaStreamInfo* opened = pa().GetStreamInfo(raw);
    latency_ = opened ? opened->outputLatency : kOutputLatency;
    return true;
  }

  bool Start() override {
    if (!stream_.get()) return false;
    if (pa().IsStreamActive(stream_.get()) == 1) return true;
    return pa().StartStream(stream_.get()) == paNoError;
  }

  void Stop() override {
    // Pa_StopStream returns once the callback has run for the last time.
    if (stream_.get() && pa().IsStreamStopped(stream_.get()) == 0) pa().StopStream(stream_.get());
  }

  void Close() override {
    Stop();
    stream_.Reset();
    session_.reset();
    render_ = nullptr;
  }

 private:
  static int Callback(const void*, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags, void* self) {
    auto* me = static_cast<PortAudioOutput*>(self);
    // The device's own figure when it gives a sane one, else what the
    // stream was opened with.
    double ahead = time ? time->outputBufferDacTime - time->currentTime : 0.0;
    if (!(ahead > 0.0 && ahead < 2.0)) ahead = me->latency_;
    const auto heardAt = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(ahead));
    me->render_(static_cast<int16_t*>(output), frames, heardAt);
    return paContinue;
  }

  // Declared first so that it is released last, after the stream.
  std::unique_ptr<PortAudioSession> session_;
  PaStreamHandle stream_;
  RenderFn render_;
  double latency_ = kOutputLatency;
};

}  // namespace

std::unique_ptr<AudioOutput> MakePortAudioOutput() { return std::make_unique<PortAudioOutput>(); }

}  // namespace kalvora
