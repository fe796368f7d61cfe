/*
 * Runs GetUrlSize against a small HTTP server on the loopback address and checks the size it makes
 * of the response head. Quick cases go through Probe, which blocks until the answer is in; those
 * that could hang go through ProbeWithin, which runs the call on a thread of its own and aborts
 * the transfer past a deadline. Answer builds whole raw responses, so a test can spell out odd
 * length headers, while test::Route describes bodies that stall. A probe that learns no size gives
 * 0, whereas a length that is not a number throws.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include "listen/core/UrlSize.h"
#include "net/HttpTransfer.h"
#include "tests/support/CannedHttpServer.h"

namespace kalvora {
namespace {

// Headers passed in must carry their own CRLF, since the one added after them makes the blank line
// that ends the head. The body is 64 bytes whatever length was announced, so a result of 5242880
// can only come from the header, not from counting what arrived.
std::string Answer(const std::string& status, const std::string& headers) {
  return "HTTP/1.1 " + status + "\r\n" + headers + "\r\n" + std::string(64, 'x');
}

// Each call has a transfer of its own, so no state from an earlier probe can colour the next
// result.
int32_t Probe(const std::string& url) {
  HttpTransfer transfer(nullptr);
  return GetUrlSize(transfer, url);
}

TEST(GetUrlSize, AnnouncedLengthWhateverTheStatus) {
  const std::map<std::string, std::string> answers = {
      {"/ok.mp3", Answer("200 OK", "Content-Length: 5242880\r\n")},
      {"/gone.mp3", Answer("404 Not Found", "Content-Length: 1234\r\n")},
      {"/broken.mp3", Answer("500 Internal Server Error", "Content-Length: 77\r\n")},
      // A redirect is followed: the size is the file's, not the redirect's.
      {"/moved.mp3", Answer("302 Found", "Location: /ok.mp3\r\nContent-Length: 12\r\n")},
      {"/none.mp3", Answer("200 OK", "Connection: close\r\n")},
      {"/nine.mp3", Answer("200 OK", "Content-Length: 999999999\r\n")},
      {"/ten.mp3", Answer("200 OK", "Content-Length: 1000000000\r\n")},
      {"/blanks.mp3", Answer("200 OK", "Content-Length:    42  \r\n")},
  };
  // The cut is at nine digits, not at overflow: 1000000000 would still fit an int32_t but comes
  // back as 0. "/none.mp3" gives 0 although 64 bytes of body do arrive, and blanks around the
  // number are dropped, leaving 42.
  const std::pair<const char*, int32_t> expected[] = {
      {"/ok.mp3", 5242880}, {"/gone.mp3", 1234},      {"/broken.mp3", 77}, {"/moved.mp3", 5242880},
      {"/none.mp3", 0},     {"/nine.mp3", 999999999}, {"/ten.mp3", 0},     {"/blanks.mp3", 42}};
  test::CannedHttpServer server(answers);
  for (const auto& [path, size] : expected) EXPECT_EQ(Probe(server.Url(path)), size) << path;
}

// A size below zero is no size: the row must not show "-95.37 MB".
TEST(GetUrlSize, NegativeLengthIsAFailedProbe) {
  // With its sign, -99999999 is nine characters long, just like the accepted 999999999, so a check
  // on the length of the text alone would let it through.
  test::CannedHttpServer server(
      {{"/minus.mp3", Answer("200 OK", "Content-Length: -5\r\n")},
       {"/eight.mp3", Answer("200 OK", "Content-Length: -99999999\r\n")}});
  for (const char* path : {"/minus.mp3", "/eight.mp3"})
    EXPECT_EQ(Probe(server.Url(path)), 0) << path;
}

// A refused connection is reported as 0, not as an exception.
TEST(GetUrlSize, NoServerGivesZero) {
  EXPECT_EQ(Probe(test::CannedHttpServer::ClosedPortUrl("/a.mp3")), 0);
}

// The whole value has to be a decimal number: "12abc" is not read as 12, nor "0x10" as 16. An
// empty value throws too, unlike a missing header, which gives 0. Callers therefore have to expect
// EConvertError besides the zero.
TEST(GetUrlSize, LengthThatIsNoNumberThrows) {
  test::CannedHttpServer server({{"/letters.mp3", Answer("200 OK", "Content-Length: abc\r\n")},
                                 {"/tail.mp3", Answer("200 OK", "Content-Length: 12abc\r\n")},
                                 {"/empty.mp3", Answer("200 OK", "Content-Length:\r\n")},
                                 {"/hex.mp3", Answer("200 OK", "Content-Length: 0x10\r\n")}});
  for (const char* path : {"/letters.mp3", "/tail.mp3", "/empty.mp3", "/hex.mp3"}) {
    EXPECT_THROW(Probe(server.Url(path)), EConvertError) << path;
  }
}

TEST(GetUrlSize, AsksTheServerItselfWithAGet) {
  test::CannedHttpServer server({{"/a.mp3", Answer("200 OK", "Content-Length: 9\r\n")}});
  ASSERT_EQ(Probe(server.Url("/a.mp3")), 9);
  const std::vector<std::string> requests = server.Requests();
  // One request in all: the size comes from the GET itself, with no HEAD sent before it. The count
  // is asserted because the lines below index the first entry.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].starts_with("GET /a.mp3 HTTP/1.1\r\n")) << requests[0];
  EXPECT_NE(requests[0].find("Cache-Control: no-cache\r\n"), std::string::npos) << requests[0];
  EXPECT_NE(requests[0].find("User-Agent: GetUrlSize\r\n"), std::string::npos) << requests[0];
}

// Runs a probe on a thread of its own and gives its result if it came back
// within `deadline`: a probe that hangs fails the test instead of stalling it.
std::optional<int32_t> ProbeWithin(const std::string& url, const ProbeLimits& limits,
                                   std::chrono::seconds deadline) {
  // Shared with the thread's lambda, so that Abort below acts on the very transfer the probe is
  // using and the object lives as long as either side needs it. The url and limits are copied into
  // the lambda for the same reason.
  auto transfer = std::make_shared<HttpTransfer>(nullptr);
  auto probe = std::async(std::launch::async,
                          [transfer, url, limits] { return GetUrlSize(*transfer, url, limits); });
  // get() also rethrows whatever GetUrlSize threw on its thread.
  if (probe.wait_for(deadline) == std::future_status::ready) return probe.get();
  transfer->Abort();  // lets the thread end so the future's wait does not hang
  return std::nullopt;
}

TEST(GetUrlSize, FollowsUpToFiveRedirectsWithoutReadingTheirBodies) {
  test::CannedHttpServer server;
  test::Route file;
  file.body = std::string(3000, 'x');
  server.Set("/file.mp3", file);
  // hop1 -> hop2 -> ... -> hop6 -> file.mp3: five hops reach the file from
  // /hop2, six from /hop1.
  for (int hop = 1; hop <= 6; ++hop) {
    test::Route redirect;
    redirect.status = 302;
    redirect.contentType = "text/html";
    redirect.body = std::string(100, 'r');
    // The sixth hop closes the chain; the others point to the next number, so /hop5 leads to
    // /hop6.
    redirect.location = hop == 6 ? "/file.mp3" : "/hop" + std::to_string(hop + 1);
    server.Set("/hop" + std::to_string(hop), redirect);
  }
  // A redirect that sends its head and then nothing more of its body.
  test::Route stalled;
  // Ten of the 1000 bytes are sent and the connection is then held open. A probe that read the
  // redirect's body to its end before moving on would sit here until the deadline.
  stalled.status = 302;
  stalled.location = "/file.mp3";
  stalled.body = std::string(1000, 'r');
  stalled.sendOnly = 10;
  stalled.holdAfterSend = true;
  server.Set("/stalled", stalled);

  const std::pair<const char*, int32_t> cases[] = {
      {"/hop6", 3000}, {"/hop2", 3000}, {"/hop1", 0}, {"/stalled", 3000}};
  for (const auto& [path, size] : cases) {
    const auto probed = ProbeWithin(server.Url(path), {}, std::chrono::seconds(20));
    // No value means the deadline passed, which is a different failure from a probe that came back
    // with 0.
    ASSERT_TRUE(probed.has_value()) << path;
    EXPECT_EQ(*probed, size) << path;
  }
}

TEST(GetUrlSize, ServerThatNeverAnswersGivesZero) {
  test::CannedHttpServer server({{"/hung.mp3", Answer("200 OK", "Content-Length: 9\r\n")}},
                                {"/hung.mp3"});
  ProbeLimits limits;
  // Far below the 20 seconds allowed to the thread, so a probe that ignores this limit shows up as
  // a missing value.
  limits.answer = std::chrono::milliseconds(300);
  const auto probed = ProbeWithin(server.Url("/hung.mp3"), limits, std::chrono::seconds(20));
  ASSERT_TRUE(probed.has_value());
  EXPECT_EQ(*probed, 0);
  EXPECT_EQ(server.Waiting(), 1);  // it was asked and held the answer back
  server.Release();
}

TEST(GetUrlSize, ConnectionThatIsNeverAcceptedGivesZero) {
  // A listener whose queue is full drops every further connection attempt
  // unanswered, so a connect waits until it gives up.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port is still zero here, so the system picks a free one; getsockname reads it back
  // afterwards for the filler and the URL.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  // Takes up the queue of the listener, which nobody accepts from. Without it the probe's own
  // connection could be established, and the test would no longer be about connecting.
  const int filler = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), size), 0);

  ProbeLimits limits;
  limits.connect = std::chrono::milliseconds(300);
  // Ten minutes for the answer leaves the 300 ms connect limit as the only one that can end the
  // probe within its 20 seconds.
  limits.answer = std::chrono::minutes(10);
  const auto probed =
      ProbeWithin("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/a.mp3", limits,
                  std::chrono::seconds(20));
  // Closed before the assertions, because a failing ASSERT_TRUE returns at once and would leak
  // both sockets.
  close(filler);
  close(listener);
  ASSERT_TRUE(probed.has_value());
  EXPECT_EQ(*probed, 0);
}

}  // namespace
}  // namespace kalvora
