// Decodes a 5-minute 320 kbit/s track through the engine's stream path (the
// HTTP download into memory, libmpg123 fed as the file arrives) as fast as it
// goes, and `mpg123 -t` on the same file, and compares their CPU time.
#include <cstdio>
#include <vector>

#include "bench/listen_track/BenchTrack.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Clocks.h"
#include "listen/core/AudioEngine.h"
#include "listen/core/AudioOutput.h"

using namespace kalvora;

int main() {
  const std::string path = bench::TrackFile(300, 320);
  const std::string body = bench::ReadFile(path);
  bench::TrackServer server(body);

  AudioEngine engine(nullptr, MakeNullOutput());
  if (!engine.Init(44100)) return 1;
  const double before = bench::ProcessCpuSeconds();
  const HSTREAM stream = engine.StreamCreateURL(server.Url(), nullptr, StreamMode::DecodeOnly);
  if (!stream) {
    std::fprintf(stderr, "the stream could not be opened\n");
    return 1;
  }
  std::vector<char> buffer(1 << 20);
  int64_t decoded = 0;
  for (int64_t got; (got = engine.ChannelGetData(stream, buffer.data(),
                                                 static_cast<int64_t>(buffer.size()))) > 0;) {
    decoded += got;
  }
  engine.StreamFree(stream);
  const double ours = bench::ProcessCpuSeconds() - before;

  const bench::CommandRun peer = bench::RunCommand({"mpg123", "-q", "-t", path});
  if (peer.exitCode != 0) {
    std::fprintf(stderr, "mpg123 -t failed\n");
    return 1;
  }
  std::printf("file: %s (%zu bytes), decoded %.1f s of audio\n", path.c_str(), body.size(),
              static_cast<double>(decoded) / (44100.0 * 4));
  std::printf("engine stream path: %.3f s CPU\n", ours);
  std::printf("mpg123 -t:          %.3f s CPU\n", peer.cpuSeconds);
  std::printf("ratio: %.2f (target <= 1.20)\n", ours / peer.cpuSeconds);
  return 0;
}
