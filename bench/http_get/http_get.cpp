// HttpClient fetching a 50 MB body from the demo service into memory,
// against curl fetching the same URL to /dev/null, alternating, in one run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/core/CookieStore.h"
#include "search/core/HttpClient.h"
#include "tests/support/DemoService.h"

namespace {

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  kalvora::test::DemoService service;
  const std::string url = service.baseUrl() + "/blob/52428800";
  kalvora::CookieStore cookies;
  std::vector<double> ours, curl;
  const std::string curlCommand = "curl -s -o /dev/null '" + url + "'";
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    {
      kalvora::HttpClient client(&cookies);
      const kalvora::HttpPage page = client.Get(url);
      if (page.body.size() != 52428800u) {
        std::fprintf(stderr, "short body: %zu\n", page.body.size());
        return 1;
      }
    }
    ours.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    if (std::system(curlCommand.c_str()) != 0) return 1;
    curl.push_back(Seconds(start));
  }
  const double a = Median(ours), b = Median(curl);
  std::printf("http_get 50 MB: HttpClient %.1f ms, curl %.1f ms (median of %d), ratio %.2f (target <= 1.10)\n",
              a * 1000, b * 1000, rounds, a / b);
  return 0;
}
