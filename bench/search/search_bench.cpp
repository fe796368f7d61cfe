// A ten-page search in the real main window against the demo service, from
// the Enter key to "Найдено: ", next to curl fetching the same ten pages one
// after another on one connection with the same log-in cookie. Both run in
// turns in this one process; the medians and their ratio are printed.
// Target: ratio <= 1.2.
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "app/ui/ErrorHandling.h"
#include "app/ui/MainForm.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/support/DemoService.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using kalvora::test::AppHarness;
using kalvora::test::DemoService;

constexpr int kRounds = 9;
const QString kQuery = QStringLiteral("n:1000");  // total 1000: ten pages with range 9

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// curl with the URLs as its arguments, bodies to /dev/null; no shell.
double TimeCurl(const std::string& cookie, const std::vector<std::string>& urls) {
  std::vector<std::string> args = {"curl", "-s", "-f", "-H", "Cookie: " + cookie};
  args.insert(args.end(), urls.begin(), urls.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("curl could not be started");
  int status = 0;
  waitpid(pid, &status, 0);
  const auto elapsed = Clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("curl failed");
  return Millis(elapsed);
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
  QLineEdit* edit = form.SearchBox->lineEdit();

  std::vector<double> ours;
  std::vector<double> peer;
  for (int round = 0; round <= kRounds; ++round) {
    edit->setText(kQuery);
    const size_t before = service.requests("/gsearch.php").size();
    const auto start = Clock::now();
    QTest::keyClick(edit, Qt::Key_Return);  // returns once the search has ended
    const auto elapsed = Clock::now() - start;
    if (!form.StatusPanel0->text().startsWith(QStringLiteral("Найдено: "))) {
      std::fprintf(stderr, "search did not finish: %s\n", form.StatusPanel0->text().toUtf8().constData());
      return 1;
    }
    const auto requests = service.requests("/gsearch.php");
    std::vector<std::string> urls;
    for (size_t i = before; i < requests.size(); ++i) urls.push_back(service.url(requests[i].path));
    if (urls.size() != 10) {
      std::fprintf(stderr, "expected 10 pages, the search fetched %zu\n", urls.size());
      return 1;
    }
    const double curlMs = TimeCurl(requests.back().cookie, urls);
    if (round == 0) continue;  // warm-up: caches, first connection
    ours.push_back(Millis(elapsed));
    peer.push_back(curlMs);
    AppHarness::Pump(20);
  }
  const double ourMedian = Median(ours);
  const double peerMedian = Median(peer);
  std::printf("10-page search, Enter to \"Найдено: %d\": %.2f ms (median of %d)\n",
              form.MusicView->topLevelItemCount(), ourMedian, kRounds);
  std::printf("curl, the same 10 URLs and cookie:        %.2f ms (median of %d)\n", peerMedian, kRounds);
  std::printf("ratio: %.2f (target <= 1.20)\n", ourMedian / peerMedian);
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
