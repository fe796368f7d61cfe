// What a page fetch really is: 100 fetches of a large Windows-1251 search
// page of the demo service through HttpClient, the body decoded to UTF-8 as
// the search does, against one curl process fetching the same 100 URLs
// (`curl -K` with a config of 100 URLs, bodies to /dev/null), with the same
// log-in cookie. Rounds alternate which goes first; medians and their ratio
// are printed. Target: ratio <= 1.2.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "net/CookieStore.h"
#include "net/HttpClient.h"
#include "tests/support/DemoService.h"
#include "tests/support/PlainHttp.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFetches = 100;

double Millis(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// One curl process reading its URLs from `config`; false when it failed.
bool RunCurl(const std::string& config) {
  std::vector<std::string> args = {"curl", "-s", "--fail", "-K", config};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  kalvora::test::DemoService service;
  const std::string cookie = service.logInCookie();

  // The biggest first page among a few queries: ever longer lists of names.
  std::string url;
  size_t pageBytes = 0;
  for (const char* query : {"n:100", "n:1000", "a", "e"}) {
    const std::string candidate = service.url(std::string("/gsearch.php?section=audio&q=") + query);
    const kalvora::test::HttpReply reply = kalvora::test::httpGet(candidate, cookie);
    if (reply.status == 200 && reply.body.size() > pageBytes) {
      pageBytes = reply.body.size();
      url = candidate;
    }
  }
  if (url.empty()) {
    std::fprintf(stderr, "no search page from the demo service\n");
    return 1;
  }
  // A parameter the service ignores makes each of the hundred URLs its own.
  std::vector<std::string> urls;
  for (int i = 0; i < kFetches; ++i) urls.push_back(url + "&offset=0&n=" + std::to_string(i));

  kalvora::test::TempDir dir("kalvora-bench-http");
  const std::string config = (dir.path() / "curl.config").string();
  {
    std::ofstream out(config);
    out << "header = \"Cookie: " << cookie << "\"\n";
    for (const auto& u : urls) out << "url = \"" << u << "\"\noutput = \"/dev/null\"\n";
  }

  kalvora::CookieStore cookies;
  kalvora::HttpClient client(&cookies);
  // The program's way in: the log-in page redirects to the page that sets
  // the cookie, which the store keeps for every later fetch.
  client.Get(service.url("/?act=login&to=&from_host=" + service.hostPort() +
                         "&from_protocol=http&pda=1&email=demo%40kalvora.local&pass="));

  size_t decodedBytes = 0;
  auto ours = [&] {
    const auto start = Clock::now();
    for (const auto& u : urls) {
      const kalvora::HttpPage page = client.Get(u);
      if (page.status != 200 || page.body.size() < pageBytes / 2) {
        std::fprintf(stderr, "fetch failed: status %ld, %zu bytes (logged in?)\n", page.status,
                     page.body.size());
        std::exit(1);
      }
      decodedBytes = page.Text().size();
    }
    return Millis(start);
  };
  auto theirs = [&] {
    const auto start = Clock::now();
    if (!RunCurl(config)) {
      std::fprintf(stderr, "curl failed\n");
      std::exit(1);
    }
    return Millis(start);
  };

  ours();  // warm-up: the service's page cache, the first connection
  theirs();
  std::vector<double> a, b;
  for (int i = 0; i < rounds; ++i) {
    if (i % 2 == 0) {
      a.push_back(ours());
      b.push_back(theirs());
    } else {
      b.push_back(theirs());
      a.push_back(ours());
    }
  }
  const double ratio = Median(a) / Median(b);
  std::printf(
      "%d fetches of a %zu-byte Windows-1251 page (%zu bytes as UTF-8), median of %d:\n"
      "  HttpClient with decoding %.1f ms, curl -K (one process) %.1f ms, ratio %.2f "
      "(target <= 1.2: %s); machine load %s\n",
      kFetches, pageBytes, decodedBytes, rounds, Median(a), Median(b), ratio,
      ratio <= 1.2 ? "met" : "MISSED", LoadAverage().c_str());
  return 0;
}
