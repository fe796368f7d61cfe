/*
 * Performs one libcurl transfer per call and gathers the answer in an HttpReply. httpRequest sets
 * the options and hands libcurl a Collected, through which onHeader and onBody fill the reply
 * while the transfer runs. Either callback can end the transfer early by returning fewer bytes
 * than it was given. Failed transfers do not throw: they are told by complete and error, and what
 * had arrived by then is kept.
 */
#include "tests/support/PlainHttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

namespace kalvora::test {
namespace {

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Lives on the stack of httpRequest and is passed to both callbacks as their user pointer, so it
// is valid only during the transfer.
struct Collected {
  HttpReply* reply;
  bool headersOnly;
  size_t maxBody;
};

std::string trim(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* collected = static_cast<Collected*>(user);
  const std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line starts a new header block, so the headers of an interim answer such as 100
    // Continue do not mix with the final ones.
    collected->reply->headers.clear();
  } else if (line == "\r\n" || line == "\n") {
    // The end of the headers; a returned 0 stops a headers-only request.
    return collected->headersOnly ? 0 : size * count;
  } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    collected->reply->headers.emplace_back(name, trim(line.substr(colon + 1)));
  }
  return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* collected = static_cast<Collected*>(user);
  std::string& body = collected->reply->body;
  const size_t given = size * count;
  if (collected->maxBody == 0) {
    body.append(data, given);
    return given;
  }
  // Keeps up to the limit, and a returned short count ends the transfer there.
  const size_t room = collected->maxBody - body.size();
  body.append(data, std::min(given, room));
  return given < room ? given : 0;
}

}  // namespace

std::optional<std::string> HttpReply::header(std::string_view lowerCaseName) const {
  for (const auto& [name, value] : headers) {
    // The first match wins when a header was sent more than once.
    if (name == lowerCaseName) return value;
  }
  return std::nullopt;
}

HttpReply httpRequest(const HttpRequest& request) {
  EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) throw std::runtime_error("curl_easy_init failed");
  HttpReply reply;
  Collected collected{&reply, request.headersOnly, request.maxBody};
  HeaderList headers(nullptr, &curl_slist_free_all);
  // curl_slist_append returns null on failure and leaves the old list alone, so headers still owns
  // and frees it.
  const auto addHeader = [&headers](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown == nullptr) throw std::runtime_error("curl_slist_append failed");
    // An empty list becomes a new one; a longer list keeps its first node.
    if (!headers) headers.reset(grown);
  };

  for (const std::string& line : request.headers) addHeader(line);

  CURL* h = easy.get();
  // Keeps libcurl from using signals for its timeouts, which matters in a process with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.timeoutMs);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &collected);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &collected);
  if (!request.cookie.empty()) curl_easy_setopt(h, CURLOPT_COOKIE, request.cookie.c_str());
  if (!request.userAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, request.userAgent.c_str());
  if (request.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer, so request.body must stay unchanged until the transfer ends.
    // The explicit size lets a body contain zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    addHeader("Content-Type: " + (request.contentType.empty()
                                      ? std::string("application/x-www-form-urlencoded")
                                      : request.contentType));
  } else if (request.method != "GET") {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  // Set after the POST branch, because a Content-Type line added there may be the first node of
  // the list.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode rc = curl_easy_perform(h);
  // Read even after an error: a transfer cut off on purpose by headersOnly or maxBody has a
  // status, but complete is false and error is set.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  reply.complete = rc == CURLE_OK;
  if (rc != CURLE_OK) reply.error = curl_easy_strerror(rc);
  return reply;
}

HttpReply httpGet(const std::string& url, const std::string& cookie) {
  HttpRequest request;
  request.url = url;
  request.cookie = cookie;
  return httpRequest(request);
}

HttpReply httpPost(const std::string& url, const std::string& body) {
  HttpRequest request;
  request.url = url;
  request.method = "POST";
  request.body = body;
  return httpRequest(request);
}

}  // namespace kalvora::test
