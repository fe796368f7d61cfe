// Time from StreamCreateURL to the first samples of the track reaching the
// output, for a 10 MB file on loopback; beside it curl's time to the first
// byte of the same URL.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench/listen_track/BenchTrack.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Median.h"
#include "listen/core/AudioEngine.h"
#include "listen/core/AudioOutput.h"

using namespace kalvora;
using Clock = std::chrono::steady_clock;

namespace {

// The paced null output, noting when it first gets a sample that is not silence.
class WatchedOutput final : public AudioOutput {
 public:
  explicit WatchedOutput(std::atomic<int64_t>& heardAt)
      : inner_(MakeNullOutput()), heardAt_(heardAt) {}
  bool Open(int sampleRate, int channels, RenderFn render) override {
    // The wrapper holds `this`, so this object must stay in place for as long as the inner output
    // may call it.
    return inner_->Open(
        sampleRate, channels,
        [this, render, channels](int16_t* samples, size_t frames, Clock::time_point heardAt) {
          // The engine fills the buffer first; only then is there anything to look at.
          render(samples, frames, heardAt);
          // Zero means nothing heard yet in this run, so once a time is stored later buffers are
          // passed on without a scan.
          if (heardAt_.load() != 0) return;
          // Samples are interleaved: 512 frames of 2 channels are 1024 values to look through.
          for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
            if (samples[i] != 0) {
              // The clock is read here, as the samples are handed over; the callback's own heardAt
              // argument is only passed on to the engine. The time is kept as a plain tick count
              // so that it fits an atomic, and main turns it back with the same clock.
              heardAt_.store(Clock::now().time_since_epoch().count());
              return;
            }
          }
        });
  }
  bool Start() override { return inner_->Start(); }
  void Stop() override { inner_->Stop(); }
  void Close() override { inner_->Close(); }

 private:
  std::unique_ptr<AudioOutput> inner_;
  std::atomic<int64_t>& heardAt_;
};

}  // namespace

int main() {
  // An odd count gives a true middle: of 21 sorted values the median is the one at index 10.
  constexpr int kRuns = 21;
  std::string body = bench::ReadFile(bench::TrackFile(300, 320));
  // Brings the body to exactly 10,000,000 bytes, cutting a longer file and filling a shorter one
  // with zero bytes.
  body.resize(10'000'000);
  bench::TrackServer server(body);

  // Declared before the engine, so it is destroyed after it: the output the engine owns keeps a
  // reference to it.
  std::atomic<int64_t> heardAt{0};
  AudioEngine engine(nullptr, std::make_unique<WatchedOutput>(heardAt));
  if (!engine.Init(44100)) return 1;
  std::vector<double> starts, created;
  for (int run = 0; run < kRuns; ++run) {
    // Cleared before each stream is made, or the wait below would end at once with the previous
    // run's time.
    heardAt.store(0);
    const auto begin = Clock::now();
    const HSTREAM stream = engine.StreamCreateURL(server.Url(), nullptr);
    if (!stream) {
      std::fprintf(stderr, "the stream could not be opened\n");
      return 1;
    }
    // Taken from the same `begin` as the full figure, so this part is contained in it and not
    // added to it.
    created.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    engine.ChannelPlay(stream, false);
    while (heardAt.load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // The time comes from the audio callback, so the 200 microsecond polling above delays only the
    // loop, not the figure.
    const auto heard = Clock::time_point(Clock::duration(heardAt.load()));
    starts.push_back(std::chrono::duration<double, std::milli>(heard - begin).count());
    engine.StreamFree(stream);
  }

  std::vector<double> firstBytes, totals;
  for (int run = 0; run < kRuns; ++run) {
    // curl reports both times in seconds, hence the factor of 1000 below: "0.0012 0.0105" becomes
    // 1.2 ms and 10.5 ms.
    const bench::CommandRun curl =
        bench::RunCommand({"curl", "-s", "-o", "/dev/null", "-w",
                           "%{time_starttransfer} %{time_total}", server.Url()});
    double firstByte = 0, total = 0;
    if (curl.exitCode != 0 ||
        std::sscanf(curl.output.c_str(), "%lf %lf", &firstByte, &total) != 2) {
      std::fprintf(stderr, "curl failed\n");
      return 1;
    }
    firstBytes.push_back(firstByte * 1000);
    totals.push_back(total * 1000);
  }
  std::printf("10 MB file on loopback, median of %d runs\n", kRuns);
  std::printf(
      "engine, StreamCreateURL to first samples at the output: %.1f ms (target <= 100 ms)\n",
      bench::Median(starts));
  std::printf("  of which StreamCreateURL returning: %.1f ms\n", bench::Median(created));
  std::printf("curl, time to first byte: %.1f ms (whole file %.1f ms)\n", bench::Median(firstBytes),
              bench::Median(totals));
  return 0;
}
