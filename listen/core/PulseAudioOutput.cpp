#include <pulse/timeval.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>

#include "base/Version.h"
#include "listen/core/AudioOutput.h"
#include "listen/core/PulseLibrary.h"

namespace kalvora {
namespace {

// libpulse's functions. Only reached once an output's Open has found the
// library there.
const PulseLibrary& pa() { return *Pulse(); }

// What the device may hold ahead of the listener, overall. With
// PA_STREAM_ADJUST_LATENCY the server splits it into the sink's own latency
// and this stream's buffer, keeping two requests' worth of room in the
// buffer: (total - 2 * request) / 2 goes to the sink. A request of half the
// total would leave the sink nothing, and the server then wakes every
// fraction of a millisecond (measured: ~6 % of a core on a null sink). These
// two give the sink 30 ms, wake the callback about 20 times a second, and
// keep the listener 85 to 135 ms behind what was last written, about a
// tenth of a second as the PortAudio output does.
constexpr pa_usec_t kTotalLatency = 140 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kRequestSize = 40 * PA_USEC_PER_MSEC;
// How long the server may take to answer before we give up on it.
constexpr pa_usec_t kAnswerLimit = 2 * PA_USEC_PER_SEC;
// A latency the server reports beyond this is taken as nonsense (a fresh
// null sink holds two seconds; a radio link some tenths).
constexpr pa_usec_t kSaneLatency = 5 * PA_USEC_PER_SEC;

struct MainloopFree {
  // Stops its thread first when that still runs.
  void operator()(pa_threaded_mainloop* loop) const { pa().threaded_mainloop_free(loop); }
};
// The context and the stream are released with the loop's lock held.
struct ContextRelease {
  void operator()(pa_context* context) const {
    pa().context_disconnect(context);
    pa().context_unref(context);
  }
};
struct StreamRelease {
  void operator()(pa_stream* stream) const {
    pa().stream_disconnect(stream);
    pa().stream_unref(stream);
  }
};
struct ProplistFree {
  void operator()(pa_proplist* list) const { pa().proplist_free(list); }
};
struct OperationRelease {
  // A pending operation's callbacks are cancelled; a finished one is only
  // released.
  void operator()(pa_operation* operation) const {
    if (pa().operation_get_state(operation) == PA_OPERATION_RUNNING)
      pa().operation_cancel(operation);
    pa().operation_unref(operation);
  }
};

using Mainloop = std::unique_ptr<pa_threaded_mainloop, MainloopFree>;
using Context = std::unique_ptr<pa_context, ContextRelease>;
using Stream = std::unique_ptr<pa_stream, StreamRelease>;
using Proplist = std::unique_ptr<pa_proplist, ProplistFree>;
using Operation = std::unique_ptr<pa_operation, OperationRelease>;

// Holds the loop's lock: libpulse's own thread runs every callback with it
// held, so while it is ours no callback runs.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) {
    pa().threaded_mainloop_lock(loop_);
  }
  ~LoopLock() { pa().threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// A one-shot timer on the loop, cancelled when it goes. Lock held.
class LoopTimer {
 public:
  LoopTimer(pa_threaded_mainloop* loop, pa_context* context, pa_usec_t at)
      : api_(pa().threaded_mainloop_get_api(loop)),
        event_(pa().context_rttime_new(context, at, &LoopTimer::Fire, loop)) {}
  ~LoopTimer() {
    if (event_) api_->time_free(event_);
  }
  LoopTimer(const LoopTimer&) = delete;
  LoopTimer& operator=(const LoopTimer&) = delete;

 private:
  static void Fire(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* loop) {
    pa().threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
  }

  pa_mainloop_api* api_;
  pa_time_event* event_;
};

// Every state change wakes whoever waits on the loop.
void SignalLoop(pa_threaded_mainloop* loop) { pa().threaded_mainloop_signal(loop, 0); }
void ContextChanged(pa_context*, void* loop) {
  SignalLoop(static_cast<pa_threaded_mainloop*>(loop));
}
void StreamChanged(pa_stream*, void* loop) { SignalLoop(static_cast<pa_threaded_mainloop*>(loop)); }
void OperationChanged(pa_operation*, void* loop) {
  SignalLoop(static_cast<pa_threaded_mainloop*>(loop));
}

std::chrono::steady_clock::duration Microseconds(pa_usec_t usec) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::microseconds(usec));
}

class PulseAudioOutput final : public AudioOutput {
 public:
  ~PulseAudioOutput() override { Close(); }

  bool Open(int sampleRate, int channels, RenderFn render) override {
    Close();
    if (sampleRate <= 0 || channels <= 0 || channels > static_cast<int>(PA_CHANNELS_MAX) || !render)
      return false;
    if (!Pulse()) return false;
    spec_ = {PA_SAMPLE_S16NE, static_cast<uint32_t>(sampleRate), static_cast<uint8_t>(channels)};
    if (!pa().sample_spec_valid(&spec_)) return false;
    loop_.reset(pa().threaded_mainloop_new());
    if (!loop_) return false;
    render_ = std::move(render);
    if (!Connect()) {
      Close();
      return false;
    }
    return true;
  }

  bool Start() override {
    if (!stream_) return false;
    LoopLock lock(loop_.get());
    if (pa().stream_get_state(stream_.get()) != PA_STREAM_READY) return false;
    if (running_) return true;
    running_ = true;
    // A fresh timing figure first, so that the first block knows when it
    // will be heard; what the last Stop flushed left none.
    Operation uncork(Watched(pa().stream_cork(stream_.get(), 0, nullptr, nullptr)));
    Operation timing(Watched(pa().stream_update_timing_info(stream_.get(), nullptr, nullptr)));
    if (!Finished({uncork.get(), timing.get()})) {
      running_ = false;
      return false;
    }
    // The server asked for a full buffer while the stream was corked and
    // will not ask again until something plays: the loop's thread fills it
    // now.
    pa().mainloop_api_once(pa().threaded_mainloop_get_api(loop_.get()),
                           &PulseAudioOutput::FillLater, this);
    return true;
  }

  void Stop() override {
    if (!stream_) return;
    LoopLock lock(loop_.get());
    // Every fill checks this with the lock held, so nothing renders after.
    running_ = false;
    if (pa().stream_get_state(stream_.get()) != PA_STREAM_READY) return;
    // Corked and emptied, so that a pause is silent at once rather than
    // after what the server still holds.
    Operation cork(Watched(pa().stream_cork(stream_.get(), 1, nullptr, nullptr)));
    Operation flush(Watched(pa().stream_flush(stream_.get(), nullptr, nullptr)));
    Finished({cork.get(), flush.get()});
  }

  void Close() override {
    if (loop_) {
      {
        LoopLock lock(loop_.get());
        running_ = false;
        stream_.reset();
        context_.reset();
      }
      pa().threaded_mainloop_stop(loop_.get());
      loop_.reset();
    }
    render_ = nullptr;
  }

 private:
  // Connects to the server and sets up a corked stream; false when the
  // server is not there or does not answer in time. Never starts a server.
  bool Connect() {
    // One limit for the whole of it.
    const pa_usec_t deadline = pa().rtclock_now() + kAnswerLimit;
    pa_threaded_mainloop* loop = loop_.get();
    Proplist client(pa().proplist_new());
    if (!client) return false;
    // What the desktop's sound settings show for this program.
    pa().proplist_sets(client.get(), PA_PROP_APPLICATION_NAME, "Kalvora");
    pa().proplist_sets(client.get(), PA_PROP_APPLICATION_ID, kAppId);
    pa().proplist_sets(client.get(), PA_PROP_APPLICATION_ICON_NAME, kAppId);
    context_.reset(pa().context_new_with_proplist(pa().threaded_mainloop_get_api(loop), "Kalvora",
                                                  client.get()));
    if (!context_) return false;
    pa().context_set_state_callback(context_.get(), &ContextChanged, loop);
    if (pa().context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      return false;
    if (pa().threaded_mainloop_start(loop) < 0) return false;

    LoopLock lock(loop);
    const bool answered = Await(deadline, [this] {
      const pa_context_state_t state = pa().context_get_state(context_.get());
      return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (!answered || pa().context_get_state(context_.get()) != PA_CONTEXT_READY) return false;

    Proplist playback(pa().proplist_new());
    if (!playback) return false;
    pa().proplist_sets(playback.get(), PA_PROP_MEDIA_ROLE, "music");
    // The output does not know the tracks it plays.
    stream_.reset(
        pa().stream_new_with_proplist(context_.get(), "Playback", &spec_, nullptr, playback.get()));
    if (!stream_) return false;
    pa().stream_set_state_callback(stream_.get(), &StreamChanged, loop);
    pa().stream_set_write_callback(stream_.get(), &PulseAudioOutput::Writable, this);
    pa_buffer_attr wanted{};
    wanted.maxlength = static_cast<uint32_t>(-1);
    wanted.tlength = static_cast<uint32_t>(pa().usec_to_bytes(kTotalLatency, &spec_));
    wanted.prebuf = static_cast<uint32_t>(-1);
    wanted.minreq = static_cast<uint32_t>(pa().usec_to_bytes(kRequestSize, &spec_));
    wanted.fragsize = static_cast<uint32_t>(-1);
    // Timing interpolated between the server's reports, and not held to
    // run forwards only: a clock held so runs on while the stream is
    // corked, and the latency read against it then stays at 0 for as long
    // as the stream was silent.
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
        PA_STREAM_NOT_MONOTONIC | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa().stream_connect_playback(stream_.get(), nullptr, &wanted, flags, nullptr, nullptr) < 0)
      return false;
    const bool ready = Await(deadline, [this] {
      const pa_stream_state_t state = pa().stream_get_state(stream_.get());
      return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (!ready || pa().stream_get_state(stream_.get()) != PA_STREAM_READY) return false;
    // Until the server's first timing figure, a block is taken to be heard
    // once the whole buffer ahead of it has played.
    const pa_buffer_attr* granted = pa().stream_get_buffer_attr(stream_.get());
    bufferAhead_ = granted ? pa().bytes_to_usec(granted->tlength, &spec_) : kTotalLatency;
    return true;
  }

  // Lock held: waits for `done`, woken by every state change, until
  // `deadline` (on libpulse's clock). Whether it came.
  template <typename Done>
  bool Await(pa_usec_t deadline, Done done) {
    pa_threaded_mainloop* loop = loop_.get();
    LoopTimer timer(loop, context_.get(), deadline);
    while (!done()) {
      if (pa().rtclock_now() >= deadline) return false;
      pa().threaded_mainloop_wait(loop);
    }
    return true;
  }

  // Lock held: has `operation` wake the loop's waiters when it ends.
  pa_operation* Watched(pa_operation* operation) {
    if (operation) pa().operation_set_state_callback(operation, &OperationChanged, loop_.get());
    return operation;
  }

  // Lock held: whether every one of `operations` was made and done in time.
  bool Finished(std::initializer_list<pa_operation*> operations) {
    if (std::find(operations.begin(), operations.end(), nullptr) != operations.end()) return false;
    const bool ended = Await(pa().rtclock_now() + kAnswerLimit, [&] {
      return std::none_of(operations.begin(), operations.end(), [](pa_operation* operation) {
        return pa().operation_get_state(operation) == PA_OPERATION_RUNNING;
      });
    });
    return ended && std::all_of(operations.begin(), operations.end(), [](pa_operation* operation) {
             return pa().operation_get_state(operation) == PA_OPERATION_DONE;
           });
  }

  static void Writable(pa_stream*, size_t, void* self) {
    static_cast<PulseAudioOutput*>(self)->Fill();
  }
  static void FillLater(pa_mainloop_api*, void* self) {
    static_cast<PulseAudioOutput*>(self)->Fill();
  }

  // On the loop's thread: renders what the server asks for straight into
  // its buffers.
  void Fill() {
    if (!running_ || !stream_ || pa().stream_get_state(stream_.get()) != PA_STREAM_READY) return;
    const size_t frameBytes = pa().frame_size(&spec_);
    size_t wanted = pa().stream_writable_size(stream_.get());
    if (wanted == static_cast<size_t>(-1) || wanted < frameBytes) return;
    auto heardAt = std::chrono::steady_clock::now() + Microseconds(Ahead());
    while (wanted >= frameBytes) {
      void* data = nullptr;
      size_t bytes = wanted;
      if (pa().stream_begin_write(stream_.get(), &data, &bytes) < 0 || !data) return;
      bytes = std::min(bytes, wanted);
      bytes -= bytes % frameBytes;
      if (bytes == 0) {
        pa().stream_cancel_write(stream_.get());
        return;
      }
      const size_t frames = bytes / frameBytes;
      render_(static_cast<int16_t*>(data), frames, heardAt);
      if (pa().stream_write(stream_.get(), data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      heardAt += Microseconds(pa().bytes_to_usec(bytes, &spec_));
      wanted -= bytes;
    }
  }

  // Lock held: how long from now until the first frame written next is
  // heard.
  pa_usec_t Ahead() const {
    const pa_timing_info* timing = pa().stream_get_timing_info(stream_.get());
    if (!timing || timing->write_index_corrupt || timing->read_index_corrupt) return bufferAhead_;
    if (timing->playing) {
      // What the server holds, then what the sink does; interpolated
      // between the server's reports.
      pa_usec_t latency = 0;
      int negative = 0;
      if (pa().stream_get_latency(stream_.get(), &latency, &negative) == 0 && !negative &&
          latency < kSaneLatency)
        return latency;
      return bufferAhead_;
    }
    // Not playing yet (just started, or run dry): libpulse counts nothing
    // for the sink then, yet the sink still has to play what it holds
    // first; a fresh null sink, for one, holds two seconds. The estimate
    // libpulse documents: what is queued, the sink's latency and the way
    // to the server.
    const int64_t queued = std::max<int64_t>(timing->write_index - timing->read_index, 0);
    const pa_usec_t ahead = pa().bytes_to_usec(static_cast<uint64_t>(queued), &spec_) +
                            timing->sink_usec + timing->transport_usec;
    return ahead < kSaneLatency ? ahead : bufferAhead_;
  }

  // Declared first so that it goes last: the context and stream are
  // released while it still exists.
  Mainloop loop_;
  Context context_;
  Stream stream_;
  RenderFn render_;
  pa_sample_spec spec_{};
  pa_usec_t bufferAhead_ = kTotalLatency;
  // Whether frames are wanted; read and written with the loop's lock held.
  bool running_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> MakePulseAudioOutput() { return std::make_unique<PulseAudioOutput>(); }

}  // namespace kalvora
