// Downloads through the program's download list against curl, both fetching
// the same files from one demo service in the same run:
//   1. one 200 MB file: wall time against `curl -o`, and how far the
//      program's peak memory rises over its idle figure;
//   2. twenty 20 MB files asked at once, three running at a time (the
//      queue's default limit): wall time against
//      `curl --parallel --parallel-max 3` and a sync of its files (the
//      program has its files on the disk when it says done), and the
//      longest time the user-interface thread went without serving its
//      event loop;
//   3. five hundred tracks asked at once: how much memory each waiting row
//      takes, and the user-interface thread's longest block while they
//      are queued and run.
// Prints figures and ratios; the targets are ≤ 1.10, < 16 MB, ≤ 1.25,
// ≤ 50 ms, ≤ 4 KiB a row, ≤ 16 ms.
#include <malloc.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/MainForm.h"
#include "base/ui/ErrorHandling.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Clocks.h"
#include "bench/support/EventLoopProbe.h"
#include "bench/support/LoadAverage.h"
#include "bench/support/Median.h"
#include "bench/support/TimedApplication.h"
#include "download/core/DownloadQueue.h"
#include "download/ui/DownloadManager.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/DemoService.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;
using bench::Median;
using Clock = std::chrono::steady_clock;

// Rounds of each comparison; the medians are compared, and the two peers take
// turns going first.
constexpr int kRounds = 5;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Starts the peak-memory figure afresh from the current one.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs curl with the given arguments (no shell) and returns its wall time.
double RunCurl(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"curl", "-s", "--fail"};
  all.insert(all.end(), args.begin(), args.end());
  bench::CommandOptions quiet;
  quiet.quietErrors = true;
  const bench::CommandRun curl = bench::RunCommand(all, quiet);
  if (curl.exitCode != 0) {
    std::fprintf(stderr, "curl failed\n");
    std::exit(1);
  }
  return curl.wallSeconds;
}

bench::TimedApplication* App() { return bench::TimedApplication::Instance(); }

struct WindowRun {
  double seconds = 0;
  double longestBlockMs = 0;
  double askingMs = 0;  // the request of every track at once
  double longestEventMs = 0;
  double longestEventCpuMs = 0;
  std::string longestEvent;
};

class Bench {
  static test::HarnessOptions Options(const std::string& hostPort) {
    test::HarnessOptions options;
    options.hostPort = hostPort;
    options.settings = {{"quest", "0"}, {"open", "0"}};
    return options;
  }

 public:
  Bench() : app_(Options(service_.hostPort())) {
    app_.Start();
    if (app_.mainClosed()) {
      std::fprintf(stderr, "the main window closed at start-up\n");
      std::exit(1);
    }
  }

  std::string Url(int64_t bytes) const { return service_.url("/blob/" + std::to_string(bytes)); }
  fs::path Music() const { return app_.musicFolder(); }
  static std::string Name(int i) { return "Track " + std::to_string(i); }

  // Requests tracks 0..count-1 at once through the download list and runs
  // the event loop until every one has finished, timing the gaps between
  // its turns; the request itself counts as one such gap. `afterAsking`
  // runs once the rows stand.
  WindowRun Download(int count, const std::string& url,
                     const std::function<void()>& afterAsking = {}) {
    TMainForm& form = app_.main();
    DownloadManager& downloads = test::DownloadRoom(form).Downloads();
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
      form.State.MusicTable[static_cast<size_t>(i)].Url = url;
      form.State.MusicTable[static_cast<size_t>(i)].Name = Name(i);
      ids.push_back(i);
    }
    WindowRun run;
    bench::LatencyProbe probe;
    const auto start = Clock::now();
    downloads.DownloadAddMany(ids);
    const double askingMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (afterAsking) afterAsking();
    probe.Start();
    const DownloadQueue& queue = downloads.Queue();
    // Looked at every millisecond: the wall time is one of the figures.
    bench::RunLoopUntil(
        [&] {
          // Every row done and every worker's thread ended, so that the
          // next round's requests of the same names are taken.
          return std::all_of(
              queue.Rows().begin(), queue.Rows().end(), [&downloads](const DownloadRow& r) {
                return (r.state == DownloadState::Finished || r.state == DownloadState::Failed) &&
                       !downloads.isDownloading(QString::fromStdString(r.item.Name));
              });
        },
        std::chrono::minutes(5), std::chrono::milliseconds(1));
    probe.Stop();
    run.longestBlockMs = std::max(probe.Longest(), askingMs);
    run.askingMs = askingMs;
    run.seconds = Seconds(Clock::now() - start);
    run.longestEventMs = App()->longestMs;
    run.longestEventCpuMs = App()->longestCpuMs;
    run.longestEvent = App()->longestEvent;
    for (int i = 0; i < count; ++i) {
      if (!fs::exists(Music() / (Name(i) + ".mp3"))) {
        const DownloadRow* row = queue.Find(Name(i));
        std::fprintf(stderr, "download %d did not complete: %s\n", i,
                     !row                                    ? "no row"
                     : row->state == DownloadState::Failed   ? row->failure.c_str()
                     : row->state == DownloadState::Finished ? "finished, no file"
                                                             : "still in the list");
        std::exit(1);
      }
    }
    return run;
  }

  void Clear() {
    test::DownloadRoom(app_.main()).Downloads().RemoveFinished();
    for (const auto& entry : fs::directory_iterator(Music())) fs::remove(entry.path());
  }

 private:
  test::DemoService service_;
  test::AppHarness app_;
};

int Run() {
  Bench bench;
  const int64_t big = 200LL * 1024 * 1024;
  const int64_t each = 20LL * 1024 * 1024;
  const std::string bigUrl = bench.Url(big);
  const std::string eachUrl = bench.Url(each);

  // Warm both paths once (service cache, connections, first allocations).
  bench.Download(1, bench.Url(1024 * 1024));
  RunCurl({"-o", (bench.Music() / "warm").string(), bench.Url(1024 * 1024)});
  bench.Clear();

  const long idleKiB = StatusKiB("VmRSS");
  ResetPeak();
  std::vector<double> worker, curl, curlSynced;
  for (int round = 0; round < kRounds; ++round) {
    auto viaCurl = [&] {
      const std::string file = (bench.Music() / "curl.bin").string();
      curl.push_back(RunCurl({"-o", file, bigUrl}));
      // The worker has its file on the disk before it says done; curl
      // leaves that to the system, so a second figure adds it.
      curlSynced.push_back(curl.back() + bench::RunCommand({"sync", file}).wallSeconds);
      bench.Clear();
    };
    auto viaWorker = [&] {
      worker.push_back(bench.Download(1, bigUrl).seconds);
      bench.Clear();
    };
    if (round % 2 == 0) {
      viaCurl();
      viaWorker();
    } else {
      viaWorker();
      viaCurl();
    }
  }
  const long peakKiB = StatusKiB("VmHWM");
  const double ratio1 = Median(worker) / Median(curl);
  const double growthMiB = static_cast<double>(peakKiB - idleKiB) / 1024.0;

  std::vector<double> workers20, curl20, curl20Synced, blocks;
  WindowRun worst;
  double longestCpu = 0;
  std::vector<std::string> args = {"--parallel", "--parallel-max", "3"};
  std::vector<std::string> syncArgs = {"sync"};
  for (int i = 0; i < 20; ++i) {
    syncArgs.push_back((bench.Music() / ("curl" + std::to_string(i))).string());
    args.insert(args.end(), {"-o", syncArgs.back(), eachUrl});
  }
  for (int round = 0; round < kRounds; ++round) {
    auto viaCurl = [&] {
      curl20.push_back(RunCurl(args));
      curl20Synced.push_back(curl20.back() + bench::RunCommand(syncArgs).wallSeconds);
      bench.Clear();
    };
    auto viaWorkers = [&] {
      const WindowRun run = bench.Download(20, eachUrl);
      workers20.push_back(run.seconds);
      blocks.push_back(run.longestBlockMs);
      if (run.longestEventMs > worst.longestEventMs) worst = run;
      longestCpu = std::max(longestCpu, run.longestEventCpuMs);
      bench.Clear();
    };
    if (round % 2 == 0) {
      viaCurl();
      viaWorkers();
    } else {
      viaWorkers();
      viaCurl();
    }
  }
  const double ratio2 = Median(workers20) / Median(curl20Synced);
  const double longestBlock = *std::max_element(blocks.begin(), blocks.end());

  // Five hundred rows waiting: what each costs, and whether the window
  // keeps answering while they queue and run.
  std::vector<double> perRowKiB, blocks500, asking500;
  double cpu500 = 0;
  for (int round = 0; round < kRounds; ++round) {
    // The heap in use, not the resident figure: freed memory the earlier
    // rounds left to the allocator would hide what the rows take.
    const size_t before = mallinfo2().uordblks;
    size_t after = before;
    const WindowRun run =
        bench.Download(500, bench.Url(64 * 1024), [&after] { after = mallinfo2().uordblks; });
    perRowKiB.push_back(static_cast<double>(after - before) / 1024.0 / 500.0);
    blocks500.push_back(run.longestBlockMs);
    asking500.push_back(run.askingMs);
    cpu500 = std::max(cpu500, run.longestEventCpuMs);
    bench.Clear();
  }
  const double rowKiB = Median(perRowKiB);
  const double block500 = *std::max_element(blocks500.begin(), blocks500.end());

  auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  std::printf(
      "one 200 MiB file      worker %.3f s  curl -o %.3f s  ratio %.3f (target <= 1.10: %s)\n",
      Median(worker), Median(curl), ratio1, verdict(ratio1 <= 1.10));
  std::printf("                      curl -o, then sync of the file %.3f s  ratio %.3f\n",
              Median(curlSynced), Median(worker) / Median(curlSynced));
  std::printf(
      "peak memory           idle %.1f MiB  peak %.1f MiB  growth %.1f MiB (target < 16: %s)\n",
      idleKiB / 1024.0, peakKiB / 1024.0, growthMiB, verdict(growthMiB < 16));
  std::printf(
      "twenty 20 MiB files   three at a time: workers %.3f s  curl --parallel-max 3 %.3f s  "
      "ratio %.3f\n",
      Median(workers20), Median(curl20), Median(workers20) / Median(curl20));
  std::printf(
      "                      curl --parallel-max 3, then sync of the files %.3f s  ratio %.3f "
      "(target <= 1.25: %s)\n",
      Median(curl20Synced), ratio2, verdict(ratio2 <= 1.25));
  std::printf(
      "five hundred asked    %.2f KiB a waiting row (target <= 4: %s); longest block while "
      "they queue and run %.1f ms (target <= 16: %s),\n"
      "  of which asking for all %.1f ms (median); most CPU time one event took %.1f ms\n",
      rowKiB, verdict(rowKiB <= 4), block500, verdict(block500 <= 16), Median(asking500), cpu500);
  std::printf(
      "user-interface thread longest block %.1f ms (target <= 50: %s); longest event %.1f ms "
      "(%s),\n"
      "  most CPU time one event took on that thread %.1f ms; machine load %s\n",
      longestBlock, verdict(longestBlock <= 50), worst.longestEventMs, worst.longestEvent.c_str(),
      longestCpu, bench::LoadAverage().c_str());
  return 0;
}

}  // namespace
}  // namespace kalvora

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kalvora::bench::TimedApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  return kalvora::Run();
}
