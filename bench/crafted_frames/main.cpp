// A 2-second 22050 Hz mono 64 kbit/s MP3 whose Info header claims 0x2D000006 frames,
// decoded through the engine's stream path, beside the honest file it was
// made from (the same size). Also what libmpg123 alone spends on such a
// claim when nothing checks it, measured on a smaller claim and scaled, since
// the full one takes minutes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/listen_track/BenchTrack.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Clocks.h"
#include "bench/support/Median.h"
#include "listen/core/AudioEngine.h"
#include "listen/core/AudioOutput.h"
#include "listen/core/Mp3Decoder.h"

using namespace kalvora;

namespace {

constexpr uint32_t kClaim = 0x2D000006;
constexpr uint32_t kSmallClaim = 1u << 22;
constexpr int kRuns = 15;

// `file` with its Info (or Xing) frame count set to `frames`.
std::string WithClaim(std::string file, uint32_t frames) {
  size_t tag = file.find("Info");
  // npos is past 64 too.
  if (tag > 64) tag = file.find("Xing");
  if (tag > 64) return {};
  for (int i = 0; i < 4; ++i) file[tag + 8 + i] = static_cast<char>(frames >> (24 - 8 * i));
  return file;
}

// CPU seconds of a start and a decode to the end, median of kRuns.
double EngineDecode(AudioEngine& engine, const std::string& body, int64_t* decoded) {
  bench::TrackServer server(body);
  std::vector<double> times;
  std::vector<char> buffer(1 << 16);
  for (int run = 0; run < kRuns; ++run) {
    const double before = bench::ProcessCpuSeconds();
    const HSTREAM stream = engine.StreamCreateURL(server.Url(), nullptr, StreamMode::DecodeOnly);
    if (!stream) return -1;
    *decoded = 0;
    for (int64_t got; (got = engine.ChannelGetData(stream, buffer.data(),
                                                   static_cast<int64_t>(buffer.size()))) > 0;) {
      *decoded += got;
    }
    engine.StreamFree(stream);
    times.push_back(bench::ProcessCpuSeconds() - before);
  }
  return bench::Median(times);
}

// CPU seconds libmpg123 takes to reach the first frame of `body`, unchecked.
double BareDecoderFirstFrame(const std::string& body) {
  const double before = bench::ProcessCpuSeconds();
  Mp3Decoder decoder;
  decoder.SetFileSize(static_cast<int64_t>(body.size()));
  decoder.Feed(body.data(), body.size());
  const int16_t* pcm = nullptr;
  size_t bytes = 0;
  for (int i = 0; i < 4; ++i) {
    if (decoder.DecodeFrame(&pcm, &bytes) == Mp3Decoder::Result::NeedMore) break;
  }
  return bench::ProcessCpuSeconds() - before;
}

}  // namespace

int main() {
  const std::string source = bench::TrackFile(2, 128);
  const std::string path =
      (std::filesystem::temp_directory_path() / "kalvora-bench-2s-22050-mono-64k.mp3").string();
  if (!std::filesystem::exists(path)) {
    const bench::CommandRun lame =
        bench::RunCommand({"lame", "--quiet", "--mp3input", "--resample", "22.05", "-m", "m",
                           "--cbr", "-b", "64", source, path});
    if (lame.exitCode != 0) {
      std::fprintf(stderr, "lame failed\n");
      return 1;
    }
  }
  const std::string plain = bench::ReadFile(path);
  const std::string crafted = WithClaim(plain, kClaim);
  const std::string smaller = WithClaim(plain, kSmallClaim);
  if (crafted.empty()) {
    std::fprintf(stderr, "no Info header in %s\n", path.c_str());
    return 1;
  }

  AudioEngine engine(nullptr, MakeNullOutput());
  if (!engine.Init(44100)) return 1;
  int64_t plainBytes = 0;
  int64_t craftedBytes = 0;
  const double plainCpu = EngineDecode(engine, plain, &plainBytes);
  const double craftedCpu = EngineDecode(engine, crafted, &craftedBytes);
  const double bare = BareDecoderFirstFrame(smaller);

  std::printf("file: %zu bytes, 22050 Hz mono; the crafted copy claims %u frames\n", plain.size(),
              kClaim);
  std::printf("engine, plain file:   %.6f s CPU, %lld bytes of PCM\n", plainCpu,
              static_cast<long long>(plainBytes));
  std::printf("engine, crafted file: %.6f s CPU, %lld bytes of PCM\n", craftedCpu,
              static_cast<long long>(craftedBytes));
  std::printf("ratio crafted/plain: %.2f (target <= 1.5)\n", craftedCpu / plainCpu);
  std::printf(
      "libmpg123 unchecked, %u claimed frames: %.3f s CPU to its first frame;\n"
      "  scaled to %u frames: about %.0f s\n",
      kSmallClaim, bare, kClaim, bare * static_cast<double>(kClaim) / kSmallClaim);
  return 0;
}
