#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kalvora
