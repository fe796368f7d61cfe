#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "net/HttpTransfer.h"
#include "tests/support/CannedHttpServer.h"

namespace kalvora {
namespace {

std::string Head(const std::string& lines) { return "HTTP/1.1 200 OK\r\n" + lines + "\r\nbody"; }

TEST(HttpTransferHead, ContentLengthTextIsPassedOnAsSent) {
  struct Case {
    const char* path;
    std::string answer;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"/plain", Head("Content-Length: 4\r\n"), "4"},
      {"/blanks", Head("content-LENGTH:   1234 \t\r\n"), "1234"},
      {"/letters", Head("Content-Length: abc\r\n"), "abc"},
      {"/negative", Head("Content-Length: -5\r\n"), "-5"},
      {"/huge", Head("Content-Length: 99999999999999999999999\r\n"), "99999999999999999999999"},
      {"/first", Head("Content-Length: 7\r\nContent-Length: 8\r\n"), "7"},
      {"/none", Head("X-Content-Length: 3\r\n"), std::nullopt},
  };
  std::map<std::string, std::string> answers;
  for (const Case& c : cases) answers[c.path] = c.answer;
  test::CannedHttpServer server(answers);

  for (const Case& c : cases) {
    HttpTransfer transfer(nullptr);
    HttpRequest request;
    request.url = server.Url(c.path);
    request.ignoreContentLength = true;
    TransferCallbacks callbacks;
    callbacks.onHead = [](const HttpResponseHead&) { return false; };
    const TransferResult result = transfer.Perform(request, callbacks);
    // A value libcurl would refuse must still reach the caller.
    ASSERT_TRUE(result.headReceived) << c.path << ": " << result.error;
    EXPECT_EQ(result.end, TransferEnd::Stopped) << c.path;
    EXPECT_EQ(result.head.contentLengthText, c.text) << c.path;
  }
}

TEST(HttpTransferHead, ParsedLengthStillGivenWhenLibcurlChecksIt) {
  test::CannedHttpServer server({{"/x", Head("Content-Length: 4\r\n")}});
  HttpTransfer transfer(nullptr);
  HttpRequest request;
  request.url = server.Url("/x");
  std::string body;
  TransferCallbacks callbacks;
  callbacks.onBody = [&](const char* data, size_t size) {
    body.append(data, size);
    return true;
  };
  const TransferResult result = transfer.Perform(request, callbacks);
  EXPECT_EQ(result.end, TransferEnd::Complete);
  EXPECT_EQ(result.head.contentLength, 4);
  EXPECT_EQ(result.head.contentLengthText, "4");
  EXPECT_EQ(body, "body");
}

// Heads a hostile or broken server may send, each through a real transfer
// over loopback, with the answer the program must reach from it: the status
// and target of the final answer, its body, or a failure that says why.
struct Expected {
  TransferEnd end;
  long status = 0;         // of the head onHead saw; 0: onHead is never called
  std::string body{};      // what onBody got
  std::string location{};  // the head's Location, made absolute
  std::string error{};     // a part of the failure's words; with Failed, a refused answer
  std::optional<int64_t> length{};
};

struct Case {
  const char* what;
  std::string answer;
  Expected expected;
};

std::string Chunked(const std::string& body) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx", body.size());
  return std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
}

TEST(HttpTransferHostileHeads, EachHeadLeadsToItsAnswer) {
  const Case cases[] = {
      // Interim answers come before the final one and are not it.
      {"interim",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody",
       {TransferEnd::Complete, 200, "body", {}, {}, 4}},
      {"two interim",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
       "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone",
       {TransferEnd::Complete, 404, "gone", {}, {}, 4}},
      // A header line that looks like a status line is a header line: the
      // status is the first line's.
      {"interim-like header in a 200",
       "HTTP/1.1 200 OK\r\nHTTP/1.1 100 Continue: x\r\nContent-Length: 4\r\n\r\nbody",
       {TransferEnd::Complete, 200, "body", {}, {}, 4}},
      {"success-like header in a 404",
       "HTTP/1.1 404 Not Found\r\nHTTP/1.1 200 OK: x\r\nContent-Length: 4\r\n\r\ngone",
       {TransferEnd::Complete, 404, "gone", {}, {}, 4}},
      {"redirect-like header in a 200",
       "HTTP/1.1 200 OK\r\nHTTP/1.1 302 Found: x\r\nLocation: /elsewhere\r\nContent-Length: 4\r\n"
       "\r\nbody",
       {TransferEnd::Complete, 200, "body", {}, {}, 4}},
      {"a real redirect keeps its target",
       "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n",
       {TransferEnd::Complete, 302, "", "/elsewhere", {}, 0}},
      // The same length twice says one thing; two lengths say nothing.
      {"same length twice",
       "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 4\r\n\r\nbody",
       {TransferEnd::Complete, 200, "body", {}, {}, 4}},
      {"same length listed twice",
       "HTTP/1.1 200 OK\r\nContent-Length: 4, 4\r\n\r\nbody",
       {TransferEnd::Complete, 200, "body", {}, {}, 4}},
      {"two lengths",
       "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 9\r\n\r\nbody",
       {TransferEnd::Failed, 0, "", {}, "Content-Length"}},
      {"two lengths listed",
       "HTTP/1.1 200 OK\r\nContent-Length: 4, 9\r\n\r\nbody",
       {TransferEnd::Failed, 0, "", {}, "Content-Length"}},
      // libcurl refuses these three itself, in words of its own.
      {"negative length",
       "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nbody",
       {TransferEnd::Failed, 0, "", {}, {}}},
      {"empty length",
       "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\nbody",
       {TransferEnd::Failed, 0, "", {}, {}}},
      {"overflowing length",
       "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nbody",
       {TransferEnd::Failed, 0, "", {}, "Content-Length"}},
      {"length with letters",
       "HTTP/1.1 200 OK\r\nContent-Length: 4abc\r\n\r\nbody",
       {TransferEnd::Failed, 0, "", {}, "Content-Length"}},
      // Chunked is the one transfer coding taken; any other would have the
      // body decoded into something of a size nobody announced.
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked("body"),
       {TransferEnd::Complete, 200, "body", {}, {}, std::nullopt}},
      {"gzip",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nnot really gzip",
       {TransferEnd::Failed, 0, "", {}, "Transfer-Encoding"}},
      {"gzip then chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + Chunked("xxxx"),
       {TransferEnd::Failed, 0, "", {}, "Transfer-Encoding"}},
      {"deflate",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: deflate\r\n\r\nxxxx",
       {TransferEnd::Failed, 0, "", {}, "Transfer-Encoding"}},
  };
  std::map<std::string, std::string> answers;
  for (size_t i = 0; i < std::size(cases); ++i) answers["/" + std::to_string(i)] = cases[i].answer;
  test::CannedHttpServer server(answers);

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Expected& want = c.expected;
    HttpTransfer transfer(nullptr);
    HttpRequest request;
    request.url = server.Url("/" + std::to_string(i));
    std::optional<HttpResponseHead> seen;
    std::string body;
    TransferCallbacks callbacks;
    callbacks.onHead = [&](const HttpResponseHead& head) {
      seen = head;
      return true;
    };
    callbacks.onBody = [&](const char* data, size_t size) {
      body.append(data, size);
      return true;
    };
    const TransferResult result = transfer.Perform(request, callbacks);
    EXPECT_EQ(result.end, want.end) << c.what << ": " << result.error;
    EXPECT_EQ(body, want.body) << c.what;
    if (want.status == 0) {
      EXPECT_FALSE(seen) << c.what << ": " << seen->status;
    } else if (!seen) {
      ADD_FAILURE() << c.what << ": no head";
    } else {
      EXPECT_EQ(seen->status, want.status) << c.what;
      EXPECT_EQ(seen->location, want.location.empty() ? "" : server.Url(want.location)) << c.what;
      EXPECT_EQ(seen->contentLength, want.length) << c.what;
    }
    if (want.end == TransferEnd::Failed) {
      EXPECT_TRUE(result.badAnswer) << c.what << ": " << result.error;
    }
    if (!want.error.empty()) {
      EXPECT_NE(result.error.find(want.error), std::string::npos) << c.what << ": " << result.error;
    }
  }
}

}  // namespace
}  // namespace kalvora
