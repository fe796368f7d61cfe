// How long the user-interface thread goes without serving its event loop
// while the program works hard elsewhere: a 1 ms precise timer runs through
// each case and every gap between two of its turns beyond the millisecond is
// a block. Printed per case: the longest block and the 99th percentile.
//   1. twenty 20 MiB downloads at once through the download list, once with
//      the demo service competing for the cores at the program's own
//      priority, and once with it behind the program (nice 19), as a server
//      on another machine would be: the first shows what scheduling does,
//      the second what the program does;
//   2. a track started from a server that trickles its file (the first
//      64 KiB take 5 s);
//   3. a 1000-row search (ten pages) with the size probers running after it.
// The real windows against the demo service, in this one process. Target:
// the longest block <= 16 ms (one frame at 60 Hz).
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "app/ui/MainForm.h"
#include "base/ui/ErrorHandling.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/EventLoopProbe.h"
#include "bench/support/LoadAverage.h"
#include "bench/support/TimedApplication.h"
#include "download/ui/DownloadManager.h"
#include "listen/ui/Player.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/CannedHttpServer.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"
#include "tests/support/PlainHttp.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using bench::LatencyProbe;
using bench::RunLoopFor;
using bench::RunLoopUntil;

void Report(const char* what, const LatencyProbe& probe) {
  std::printf("%-40s longest %7.1f ms (thread CPU in it %5.1f ms)  p99 %6.1f ms  (%zu turns)  %s\n",
              what, probe.Longest(), probe.LongestCpu(), probe.Percentile99(), probe.Turns(),
              probe.Longest() <= 16.0 ? "met" : "MISSED (target <= 16 ms)");
  const bench::TimedApplication& app = *bench::TimedApplication::Instance();
  std::printf("  the most CPU one event took: %.1f ms, %s\n", app.longestCpuMs,
              app.busiestEvent.c_str());
}

// Puts `count` tracks of `url` into the table and the result list.
void ListTracks(TMainForm& form, int count, const std::string& url, const char* prefix) {
  QTreeWidget* list = test::Control<QTreeWidget>(form, "MusicView");
  list->clear();
  for (int i = 0; i < count; ++i) {
    TMusic& slot = form.State.MusicTable[static_cast<size_t>(i)];
    slot.Url = url;
    slot.Name = prefix + std::to_string(i);
    list->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(slot.Name)}));
  }
  form.State.MusicCount = count;
}

// Starts twenty 20 MiB downloads (rows named `prefix` and a number) as twenty
// double clicks 20 ms apart and runs the event loop, `probe` on, until every
// one has ended.
bool DownloadTwenty(TMainForm& form, const test::DemoService& service, const char* prefix,
                    LatencyProbe& probe) {
  ListTracks(form, 20, service.url("/blob/" + std::to_string(20LL * 1024 * 1024)), prefix);
  probe.Start();
  // Each added as a double click adds it, in an event of its own; a quick
  // hand, 20 ms apart.
  int added = 0;
  for (int i = 0; i < 20; ++i) {
    QTimer::singleShot(20 * i, &form, [&form, &added, i] {
      test::DownloadRoom(form).Downloads().DownloadAdd(i);
      ++added;
    });
  }
  const bool downloaded = RunLoopUntil(
      [&] {
        if (added < 20) return false;
        for (int i = 0; i < 20; ++i) {
          if (test::DownloadRoom(form).Downloads().isDownloading(QString::fromLatin1(prefix) +
                                                                 QString::number(i)))
            return false;
        }
        return true;
      },
      120s);
  probe.Stop();
  if (!downloaded) std::fprintf(stderr, "the downloads did not end in time\n");
  return downloaded;
}

int Run() {
  test::DemoService service;
  test::HarnessOptions options;
  options.hostPort = service.hostPort();
  options.settings = {
      {"quest", "0"}, {"open", "0"}, {"range", "9"}, {"length", "0"}, {"errormessages", "0"}};
  test::AppHarness app(options);
  app.Start();
  if (app.mainClosed()) {
    std::fprintf(stderr, "the main window closed at start-up\n");
    return 1;
  }
  TMainForm& form = app.main();
  LatencyProbe probe;

  // 1. Twenty downloads at once, until every one has ended.
  bool downloaded = true;
  for (const bool serverBehind : {false, true}) {
    if (serverBehind && !bench::LowerPriority(service.pid(), 19))
      std::fprintf(stderr, "the demo service's priority could not be lowered\n");
    // Other names the second time: the first round's files are there.
    downloaded =
        DownloadTwenty(form, service, serverBehind ? "Again " : "Track ", probe) && downloaded;
    Report(serverBehind ? "twenty 20 MiB downloads, server at nice 19"
                        : "twenty 20 MiB downloads at once",
           probe);
    test::PumpFor(500ms);
  }

  // 2. A track whose file trickles in: 64 KiB in 5 s.
  const test::HttpReply track = test::httpGet(service.url("/long/60.mp3"));
  if (track.status != 200 || track.body.empty()) {
    std::fprintf(stderr, "no track from the demo service\n");
    return 1;
  }
  test::CannedHttpServer trickle;
  test::Route slow;
  slow.body = track.body;
  slow.bytesPerSecond = 64 * 1024 / 5;
  trickle.Set("/slow.mp3", slow);
  ListTracks(form, 1, trickle.Url("/slow.mp3"), "Slow ");
  probe.Start();
  // From the event loop, as a click would start it.
  QTimer::singleShot(0, &form, [&form] { test::PlayerRoom(form).Playing().Play(0); });
  RunLoopFor(7s);
  probe.Stop();
  Report("a track start, first 64 KiB over 5 s", probe);
  test::PlayerRoom(form).Playing().Play(0);  // pause: the rest of the run stays quiet
  test::PumpFor(200ms);

  // 3. A thousand rows, ten pages, then the five size probers over them.
  probe.Start();
  QLineEdit* search = test::Control<QComboBox>(form, "SearchBox")->lineEdit();
  search->setText(QStringLiteral("n:1000"));
  QTest::keyClick(search, Qt::Key_Return);
  const bool searched = RunLoopUntil(
      [&] {
        return !test::SearchRoom(form).Driver().Scanning() && form.State.SoundInfoRunning == 0;
      },
      120s);
  probe.Stop();
  if (!searched) std::fprintf(stderr, "the search or its probers did not end in time\n");
  Report(("a search of " +
          std::to_string(test::Control<QTreeWidget>(form, "MusicView")->topLevelItemCount()) +
          " rows with the probers")
             .c_str(),
         probe);
  std::printf("machine load %s\n", bench::LoadAverage().c_str());
  return downloaded && searched ? 0 : 1;
}

}  // namespace
}  // namespace kalvora

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kalvora::bench::TimedApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  try {
    return kalvora::Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_ui_latency: %s\n", e.what());
    return 1;
  }
}
