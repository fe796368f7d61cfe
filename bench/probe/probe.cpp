// The five size probers over 1000 rows against the demo service, from
// StartSoundInfo until SoundInfoRunning is 0, next to `xargs -P5` running
// curl on the same URLs, each curl hanging up once the head is in.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "base/ProgramState.h"
#include "base/UiDispatcher.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/LoadAverage.h"
#include "listen/core/SoundInfoThreads.h"
#include "tests/support/DemoService.h"
#include "tests/support/DemoTracks.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kRows = 1000;

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  using namespace kalvora;
  test::DemoService service;
  const auto tracks = test::demoTracks(service, "n:1000", kRows);

  auto state = std::make_unique<ProgramState>();
  for (int i = 0; i < kRows; ++i) {
    state->MusicTable[static_cast<size_t>(i)].Url = tracks[static_cast<size_t>(i)].url;
    state->MusicTable[static_cast<size_t>(i)].Length = tracks[static_cast<size_t>(i)].length;
  }
  state->MusicCount = kRows;
  QueueUiDispatcher ui;
  int shown = 0;
  SoundInfoThreads probers(*state, ui,
                           [&](int, const std::string&, const std::string&) { ++shown; });

  auto start = std::chrono::steady_clock::now();
  probers.StartSoundInfo();
  const bool done = ui.RunUntil([&] { return state->SoundInfoRunning.load() == 0; }, 300000);
  const double ours = Seconds(start);
  if (!done || shown != kRows) {
    std::fprintf(stderr, "probers did not finish: %d of %d rows\n", shown, kRows);
    return 1;
  }

  // --max-filesize 1 makes curl give up as soon as the head announces the
  // length, so it reads no body, as the probe does.
  test::TempDir folder("kalvora-bench-probe");
  {
    std::ofstream list(folder / "urls");
    for (const auto& track : tracks) list << track.url << '\n';
  }
  // One curl a URL, as each probe is a fresh request; then, for scale, 100
  // URLs a curl, which leaves out most of the process starts.
  const auto runCurl = [&](int urlsPerCurl) {
    bench::CommandOptions fromList;
    fromList.inputFile = (folder / "urls").string();
    const bench::CommandRun run =
        bench::RunCommand({"xargs", "-P5", "-n" + std::to_string(urlsPerCurl), "curl", "-s", "-o",
                           "/dev/null", "--max-filesize", "1"},
                          fromList);
    // curl ends with status 63 on purpose, so xargs reports a failure: only
    // a run that did not end on its own says something went wrong.
    if (run.exitCode < 0) {
      std::fprintf(stderr, "xargs and curl could not be run\n");
      std::exit(1);
    }
    return run.wallSeconds;
  };
  const double curl = runCurl(1);
  const double curlBatched = runCurl(100);

  std::printf(
      "probe %d rows: probers %.0f ms, xargs -P5 curl %.0f ms, ratio %.2f (target <= 1.20)\n",
      kRows, ours * 1000, curl * 1000, ours / curl);
  std::printf("  for scale: xargs -P5 -n100 curl %.0f ms, ratio %.2f\n", curlBatched * 1000,
              ours / curlBatched);
  std::printf("machine load %s\n", bench::LoadAverage().c_str());
  return 0;
}
