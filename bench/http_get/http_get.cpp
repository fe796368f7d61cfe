// HttpClient fetching a 50 MB body from the demo service into memory,
// against curl fetching the same URL to /dev/null, alternating, in one run.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/CookieStore.h"
#include "net/HttpClient.h"
#include "tests/support/DemoService.h"

namespace {

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The same body fetched with bare libcurl into a string: the floor for any
// client that keeps the body in memory, since on these machines the first
// touch of fresh memory costs far more than the transfer itself.
bool BareLibcurlIntoMemory(const std::string& url) {
  CURL* curl = curl_easy_init();
  std::string body;
  body.reserve(52428800);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
      });
  const bool ok = curl_easy_perform(curl) == CURLE_OK && body.size() == 52428800u;
  curl_easy_cleanup(curl);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  kalvora::test::DemoService service;
  const std::string url = service.baseUrl() + "/blob/52428800";
  kalvora::CookieStore cookies;
  std::vector<double> ours, curl, bare;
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
    start = std::chrono::steady_clock::now();
    if (!BareLibcurlIntoMemory(url)) return 1;
    bare.push_back(Seconds(start));
  }
  const double a = Median(ours), b = Median(curl), c = Median(bare);
  std::printf(
      "http_get 50 MB (median of %d): HttpClient %.1f ms, curl -o /dev/null %.1f ms, bare libcurl "
      "into memory %.1f ms\n",
      rounds, a * 1000, b * 1000, c * 1000);
  std::printf("ratio to curl %.2f (target <= 1.10); ratio to bare libcurl into memory %.2f\n",
              a / b, a / c);
  return 0;
}
