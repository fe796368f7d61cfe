// A ten-page search in the real main window against the demo service, from
// the Enter key to "Найдено: ", next to curl fetching the same ten pages one
// after another on one connection with the same log-in cookie. Both run in
// turns in this one process; the medians and their ratio are printed.
// Target: ratio <= 1.2.
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ui/MainForm.h"
#include "base/ui/ErrorHandling.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/LoadAverage.h"
#include "bench/support/Median.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"

namespace {

using namespace std::chrono_literals;

using Clock = std::chrono::steady_clock;
using kalvora::bench::Median;
using kalvora::test::AppHarness;
using kalvora::test::DemoService;

constexpr int kRounds = 9;
const QString kQuery = QStringLiteral("n:1000");  // total 1000: ten pages with range 9

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct CurlTimes {
  double wallMs = 0;      // process start to exit
  double transferMs = 0;  // the sum of curl's own per-URL totals
};

// curl with the URLs as its arguments, bodies to /dev/null, each URL's own
// time on standard output; no shell.
CurlTimes TimeCurl(const std::string& cookie, const std::vector<std::string>& urls) {
  std::vector<std::string> args = {"curl",           "-s", "-f", "-H", "Cookie: " + cookie, "-w",
                                   "%{time_total}\n"};
  for (const auto& url : urls) args.insert(args.end(), {"-o", "/dev/null", url});
  const kalvora::bench::CommandRun curl = kalvora::bench::RunCommand(args);
  if (curl.exitCode != 0) throw std::runtime_error("curl failed");
  CurlTimes times;
  times.wallMs = curl.wallSeconds * 1000.0;
  const std::string& text = curl.output;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    times.transferMs += std::stod(text.substr(at, end - at)) * 1000.0;
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return times;
}

int Run() {
  DemoService service;
  kalvora::test::HarnessOptions options;
  options.hostPort = service.hostPort();
  // Every track listed: a thousand rows to add.
  options.settings = {{"range", "9"}, {"length", "0"}, {"errormessages", "0"}};
  AppHarness app(options);
  app.Start();
  kalvora::TMainForm& form = app.main();
  QLineEdit* edit = kalvora::test::Control<QComboBox>(form, "SearchBox")->lineEdit();
  QLabel* status = kalvora::test::Control<QLabel>(form, "StatusPanel0");

  std::vector<double> ours;
  std::vector<double> peer;
  std::vector<double> peerTransfers;
  for (int round = 0; round <= kRounds; ++round) {
    edit->setText(kQuery);
    const size_t before = service.requests("/gsearch.php").size();
    const auto start = Clock::now();
    QTest::keyClick(edit, Qt::Key_Return);  // returns once the search has ended
    const auto elapsed = Clock::now() - start;
    if (!status->text().startsWith(QStringLiteral("Найдено: "))) {
      std::fprintf(stderr, "search did not finish: %s\n", status->text().toUtf8().constData());
      return 1;
    }
    const auto requests = service.requests("/gsearch.php");
    std::vector<std::string> urls;
    for (size_t i = before; i < requests.size(); ++i) urls.push_back(service.url(requests[i].path));
    if (urls.size() != 10) {
      std::fprintf(stderr, "expected 10 pages, the search fetched %zu\n", urls.size());
      return 1;
    }
    const CurlTimes curl = TimeCurl(requests.back().cookie, urls);
    if (round == 0) continue;  // warm-up: caches, first connection
    ours.push_back(Millis(elapsed));
    peer.push_back(curl.wallMs);
    peerTransfers.push_back(curl.transferMs);
    kalvora::test::PumpFor(20ms);
  }
  const double ourMedian = Median(ours);
  const double peerMedian = Median(peer);
  std::printf("10-page search, Enter to \"Найдено: %d\": %.2f ms (median of %d)\n",
              kalvora::test::Control<QTreeWidget>(form, "MusicView")->topLevelItemCount(),
              ourMedian, kRounds);
  const double transferMedian = Median(peerTransfers);
  std::printf("curl, the same 10 URLs and cookie:        %.2f ms (median of %d)\n", peerMedian,
              kRounds);
  std::printf("  of which curl's own transfer times:     %.2f ms\n", transferMedian);
  std::printf("ratio: %.2f (target <= 1.20); to curl's transfers alone: %.2f\n",
              ourMedian / peerMedian, ourMedian / transferMedian);
  std::printf("machine load %s\n", kalvora::bench::LoadAverage().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kalvora::KalvoraApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  try {
    return Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_search: %s\n", e.what());
    return 1;
  }
}
