// The client's one redirect loop: chains, targets in every form a Location
// takes, the hop limit, methods after a redirect, and what a streaming
// caller gets to see of it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpClient.h"
#include "tests/support/CannedHttpServer.h"
#include "tests/support/DemoService.h"

namespace kalvora {
namespace {

using test::CannedHttpServer;

// Extra headers must end in CRLF or be empty, because the length header follows directly. The
// reason phrase is just "X", so the client has to go by the number.
std::string Answer(int status, const std::string& extraHeaders, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + extraHeaders +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Redirects carry a body of their own so that one handed on by mistake would show up in the
// result.
std::string Redirect(int status, const std::string& location) {
  return Answer(status, "Location: " + location + "\r\n", "<html>moved</html>");
}

std::string Ok(const std::string& body) { return Answer(200, "", body); }

// The first line of each request the server got ("GET /a HTTP/1.1").
std::vector<std::string> RequestLines(const CannedHttpServer& server) {
  std::vector<std::string> lines;
  for (const std::string& head : server.Requests())
    lines.push_back(head.substr(0, head.find("\r\n")));
  return lines;
}

TEST(HttpRedirects, ChainIsFollowedToItsEndAndEachHopReported) {
  // Relative targets count from the hop that sent them, not from the first URL: "d?x=1" sent by
  // /b/c means /b/d?x=1, while from /a it would be /d?x=1. Likewise "../e" leaves /b/ and gives
  // /e.
  CannedHttpServer server({
      {"/a", Redirect(302, "/b/c")},
      {"/b/c", Redirect(301, "d?x=1")},
      {"/b/d?x=1", Redirect(307, "../e")},
      {"/e", Ok("end")},
  });
  HttpClient client(nullptr);
  std::vector<std::string> hops;
  client.onRedirect = [&](const std::string& target) { hops.push_back(target); };
  const HttpPage page = client.Get(server.Url("/a"));
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "end");
  EXPECT_EQ(hops, (std::vector<std::string>{server.Url("/b/c"), server.Url("/b/d?x=1"),
                                            server.Url("/e")}));
  EXPECT_EQ(RequestLines(server),
            (std::vector<std::string>{"GET /a HTTP/1.1", "GET /b/c HTTP/1.1",
                                      "GET /b/d?x=1 HTTP/1.1", "GET /e HTTP/1.1"}));
}

TEST(HttpRedirects, TargetsAreResolvedAgainstTheRequestedUrl) {
  // Targets that name a host lead to this second server; "@" in a Location
  // stands for its "127.0.0.1:PORT".
  CannedHttpServer other({{"/other", Ok("there")}, {"/full", Ok("there")}});
  const std::string otherHost = other.Url("").substr(std::string("http://").size());
  struct Case {
    std::string location;
    const char* reached;  // the path the redirect leads to
    bool onOther;
  };
  // All are resolved against /dir/page?q=1. "next" replaces the last segment and drops the query,
  // whereas "?p=2" keeps the path and swaps only the query. Dot segments are folded, so
  // "./same/../x" ends as /dir/x. Blanks around a target are trimmed and one inside becomes %20. A
  // target starting with two slashes names a new host but keeps the scheme.
  const Case cases[] = {
      {"/top", "/top", false},
      {"next", "/dir/next", false},
      {"../up", "/up", false},
      {"./same/../x", "/dir/x", false},
      {"?p=2", "/dir/page?p=2", false},
      {"sp ace", "/dir/sp%20ace", false},
      {"  /padded \t", "/padded", false},
      {"//@/other", "/other", true},
      {"http://@/full", "/full", true},
  };
  // A copy, since the "@" is replaced in it.
  for (Case c : cases) {
    SCOPED_TRACE(c.location);
    if (const auto at = c.location.find('@'); at != std::string::npos)
      c.location.replace(at, 1, otherHost);
    // The first server answers the reached path too, with "here". A client that ignored the host
    // in the target would therefore get a page, but the wrong one.
    CannedHttpServer server(
        {{"/dir/page?q=1", Redirect(302, c.location)}, {c.reached, Ok("here")}});
    HttpClient client(nullptr);
    std::vector<std::string> hops;
    client.onRedirect = [&](const std::string& target) { hops.push_back(target); };
    EXPECT_EQ(client.Get(server.Url("/dir/page?q=1")).body, c.onOther ? "there" : "here");
    EXPECT_EQ(hops, std::vector<std::string>{(c.onOther ? other : server).Url(c.reached)});
  }
}

TEST(HttpRedirects, ChainLongerThanTheLimitFailsAfterTheLastHopAllowed) {
  // Three redirects before the page.
  CannedHttpServer server({
      {"/r0", Redirect(302, "/r1")},
      {"/r1", Redirect(302, "/r2")},
      {"/r2", Redirect(302, "/end")},
      {"/end", Ok("end")},
  });
  // The chain has three redirects, so 2 and 3 lie on either side of the limit that suffices, and 0
  // means that not even the first is followed.
  for (const int limit : {0, 2, 3, 15}) {
    SCOPED_TRACE(limit);
    // The server serves all the limits in turn and its list of requests keeps growing, so the
    // checks work with the difference.
    const size_t before = server.Requests().size();
    HttpClient client(nullptr);
    client.maxRedirects = limit;
    int hops = 0;
    client.onRedirect = [&](const std::string&) { ++hops; };
    if (limit >= 3) {
      EXPECT_EQ(client.Get(server.Url("/r0")).body, "end");
      EXPECT_EQ(hops, 3);
      // Three redirects and the page itself.
      EXPECT_EQ(server.Requests().size() - before, 4u);
      continue;
    }
    try {
      client.Get(server.Url("/r0"));
      ADD_FAILURE() << "no exception";
    } catch (const EIdHTTPProtocolException& e) {
      EXPECT_EQ(e.status(), 302);
      EXPECT_STREQ(e.what(), "Maximum number of redirects exceeded");
    }
    EXPECT_EQ(hops, limit);
    // With a limit of 2 the client asks for /r0, /r1 and /r2, then stops at the third redirect
    // without requesting its target. That last one is not reported either, so hops equals the
    // limit.
    EXPECT_EQ(server.Requests().size() - before, static_cast<size_t>(limit) + 1);

    // A streaming caller is told, and sees nothing of the redirects.
    bool handed = false;
    StreamHandlers handlers;
    // Assigns and returns true in one go: the flag records the call, and the transfer is not
    // refused.
    handlers.onHead = [&](const HttpResponseHead&) { return handed = true; };
    handlers.onBody = [&](const char*, size_t) { return handed = true; };
    HttpRequest request;
    request.url = server.Url("/r0");
    // Unlike Get, Stream does not throw here. It sets tooManyRedirects and leaves the head of the
    // redirect it stopped at in the result.
    const StreamResult result = client.Stream(request, handlers);
    EXPECT_TRUE(result.tooManyRedirects);
    EXPECT_EQ(result.transfer.head.status, 302);
    EXPECT_FALSE(handed);
  }
}

TEST(HttpRedirects, PostBecomesGetAfter303AndAfter301Or302) {
  const std::pair<int, const char*> cases[] = {
      {303, "GET"}, {302, "GET"}, {301, "GET"}, {307, "POST"}, {308, "POST"},
  };
  for (const auto& [status, method] : cases) {
    SCOPED_TRACE(status);
    CannedHttpServer server({{"/form", Redirect(status, "/done")}, {"/done", Ok("thanks")}});
    HttpClient client(nullptr);
    // The posted body is three bytes long, which makes "Content-Length: 3" in the second head the
    // sign that it was sent again. That is expected for 307 and 308, which keep the method, and
    // not for the three that switch to GET.
    EXPECT_EQ(client.Post(server.Url("/form"), "application/x-www-form-urlencoded", "a=1").body,
              "thanks");
    const std::vector<std::string> heads = server.Requests();
    // Asserted, as the lines below index both heads.
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].substr(0, heads[0].find(' ')), "POST");
    EXPECT_EQ(heads[1].substr(0, heads[1].find(' ')), method);
    // A request turned into a GET leaves its body behind.
    EXPECT_EQ(heads[1].find("Content-Length: 3") != std::string::npos,
              std::string(method) == "POST")
        << heads[1];
  }
}

TEST(HttpRedirects, StreamHandsOnOnlyTheFinalResponse) {
  struct Case {
    int status;
    bool withTarget;
    RedirectStatuses which;
    bool followed;
  };
  // Status 300 is followed only under Any3xx, while 302 and 307 are followed under the rules
  // paired with them. Without a Location there is nowhere to go under either rule, so the redirect
  // is treated as the final response and handed on with its body.
  const Case cases[] = {
      {302, true, RedirectStatuses::Standard, true},
      {307, true, RedirectStatuses::Any3xx, true},
      {300, true, RedirectStatuses::Any3xx, true},
      {300, true, RedirectStatuses::Standard, false},
      {302, false, RedirectStatuses::Standard, false},
      {302, false, RedirectStatuses::Any3xx, false},
  };
  const std::string moved = "<html>moved</html>";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << (c.withTarget ? " with" : " without")
                                    << " a target, rule " << static_cast<int>(c.which));
    CannedHttpServer server({
        {"/moved", Answer(c.status, c.withTarget ? "Location: /file\r\n" : "", moved)},
        {"/file", Answer(200, "Content-Type: audio/mpeg\r\n", "final body")},
    });
    HttpClient client(nullptr);
    client.redirectStatuses = c.which;
    // A list rather than a single value, so that a redirect's head handed on before the final one
    // would be noticed.
    std::vector<long> heads;
    std::string body;
    StreamHandlers handlers;
    handlers.onHead = [&](const HttpResponseHead& head) {
      heads.push_back(head.status);
      return true;
    };
    handlers.onBody = [&](const char* data, size_t size) {
      body.append(data, size);
      return true;
    };
    HttpRequest request;
    request.url = server.Url("/moved");
    const StreamResult result = client.Stream(request, handlers);
    // A redirect that is not followed still counts as a completed transfer, not as a failure or as
    // too many redirects.
    EXPECT_EQ(result.transfer.end, TransferEnd::Complete);
    EXPECT_FALSE(result.tooManyRedirects);
    EXPECT_EQ(heads, std::vector<long>{c.followed ? 200L : static_cast<long>(c.status)});
    EXPECT_EQ(body, c.followed ? "final body" : moved);
    EXPECT_EQ(server.Requests().size(), c.followed ? 2u : 1u);
  }
}

TEST(HttpRedirects, AbortFromAnotherThreadEndsABodyInProgressBehindARedirect) {
  // The file trickles at 256 KiB/s: it would take minutes to arrive whole.
  test::DemoService service({"--fault", "slow"});
  // 64 MiB at 256 KiB a second is 256 seconds, so a transfer that ends quickly has been aborted
  // and not finished.
  constexpr int64_t kFileSize = 64LL * 1024 * 1024;
  CannedHttpServer front(
      {{"/moved", Redirect(302, service.url("/blob/" + std::to_string(kFileSize)))}});
  HttpClient client(nullptr);
  std::mutex mutex;
  std::condition_variable changed;
  // This count and the flag below are shared with the stopper thread and guarded by the mutex.
  int64_t received = 0;
  bool ended = false;
  StreamHandlers handlers;
  handlers.onBody = [&](const char*, size_t size) {
    std::lock_guard lock(mutex);
    received += static_cast<int64_t>(size);
    changed.notify_all();
    return true;
  };
  std::thread stopper([&] {
    {
      std::unique_lock lock(mutex);
      // Waiting for the first bytes makes the abort land in the middle of a body instead of before
      // the request. The second condition releases the thread if the stream ends without any body.
      changed.wait(lock, [&] { return received > 0 || ended; });
    }
    // Called after the lock is released, so onBody is not kept waiting for the mutex while the
    // abort is under way.
    client.Abort();
  });
  HttpRequest request;
  request.url = front.Url("/moved");
  const StreamResult result = client.Stream(request, handlers);
  {
    std::lock_guard lock(mutex);
    // Must come before the join: if no body arrived, the stopper is still waiting, and joining it
    // first would block for ever.
    ended = true;
    changed.notify_all();
  }
  stopper.join();
  EXPECT_EQ(result.transfer.end, TransferEnd::Aborted);
  // The status is that of the file behind the redirect, which shows that the abort reached the
  // second request.
  EXPECT_EQ(result.transfer.head.status, 200);
  std::lock_guard lock(mutex);
  EXPECT_GT(received, 0);
  EXPECT_LT(received, kFileSize);
}

}  // namespace
}  // namespace kalvora
