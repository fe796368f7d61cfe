// What a page fetch really is: 100 fetches of a 150 KB Windows-1251 search
// page (the demo service's pages with the markup a real page carries, its
// `full-markup` switch) through HttpClient, the body decoded to UTF-8 as
// the search does, against one curl process fetching the same 100 URLs
// (`curl -K` with a config of 100 URLs, bodies to /dev/null), with the same
// log-in cookie. Rounds alternate which goes first; medians and their ratio
// are printed with the page's size. Target: ratio <= 1.2.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/ChildProcess.h"
#include "bench/support/LoadAverage.h"
#include "bench/support/Median.h"
#include "net/CookieStore.h"
#include "net/HttpClient.h"
#include "tests/support/DemoService.h"
#include "tests/support/PlainHttp.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using kalvora::bench::Median;

constexpr int kFetches = 100;

double Millis(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  kalvora::test::DemoService service({"--fault", "full-markup"});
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
    if (kalvora::bench::RunCommand({"curl", "-s", "--fail", "-K", config}).exitCode != 0) {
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
      "%d fetches of a %zu-byte (%.1f KB) Windows-1251 page (%zu bytes as UTF-8), median of %d:\n"
      "  HttpClient with decoding %.1f ms, curl -K (one process) %.1f ms, ratio %.2f "
      "(target <= 1.2: %s); machine load %s\n",
      kFetches, pageBytes, static_cast<double>(pageBytes) / 1000.0, decodedBytes, rounds, Median(a),
      Median(b), ratio, ratio <= 1.2 ? "met" : "MISSED", kalvora::bench::LoadAverage().c_str());
  return 0;
}
