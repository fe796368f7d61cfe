#include <portaudio.h>

#include <memory>

#include "listen/core/AudioOutput.h"

namespace kalvora {
namespace {

// PortAudio's library-wide initialisation is counted by PortAudio itself, so
// each output holds one reference for as long as it is open.
class PortAudioSession {
 public:
  PortAudioSession() : ok_(Pa_Initialize() == paNoError) {}
  ~PortAudioSession() {
    if (ok_) Pa_Terminate();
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
    if (stream_) Pa_CloseStream(stream_);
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
    // Fails with paDeviceUnavailable on a machine without a sound device.
    if (Pa_OpenDefaultStream(&raw, 0, channels, paInt16, sampleRate, paFramesPerBufferUnspecified,
                             &PortAudioOutput::Callback, this) != paNoError) {
      render_ = nullptr;
      return false;
    }
    session_ = std::move(session);
    stream_ = PaStreamHandle(raw);
    return true;
  }

  bool Start() override {
    if (!stream_.get()) return false;
    if (Pa_IsStreamActive(stream_.get()) == 1) return true;
    return Pa_StartStream(stream_.get()) == paNoError;
  }

  void Stop() override {
    // Pa_StopStream returns once the callback has run for the last time.
    if (stream_.get() && Pa_IsStreamStopped(stream_.get()) == 0) Pa_StopStream(stream_.get());
  }

  void Close() override {
    Stop();
    stream_.Reset();
    session_.reset();
    render_ = nullptr;
  }

 private:
  static int Callback(const void*, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
    static_cast<PortAudioOutput*>(self)->render_(static_cast<int16_t*>(output), frames);
    return paContinue;
  }

  // Declared first so that it is released last, after the stream.
  std::unique_ptr<PortAudioSession> session_;
  PaStreamHandle stream_;
  RenderFn render_;
};

}  // namespace

std::unique_ptr<AudioOutput> MakePortAudioOutput() { return std::make_unique<PortAudioOutput>(); }

}  // namespace kalvora
