// What a hostile server cannot make the client do: hold a page of any size
// in memory, keep a request with an answer time-out waiting, hold a call up
// with a redirect's body, or send it to a local file.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpClient.h"
#include "net/HttpTransfer.h"
#include "tests/support/CannedHttpServer.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

// With announceLength false the client gets no length in the head, so it can find out that a page
// is too large only by counting what arrives.
test::Route Body(std::string body, bool announceLength = true) {
  test::Route route;
  route.contentType = "text/html";
  route.body = std::move(body);
  route.announceLength = announceLength;
  return route;
}

TEST(HttpLimits, PageBodiesAreCappedAt16MiB) {
  test::CannedHttpServer server;
  // The limit is inclusive: a page of exactly kMaxPageBytes is accepted and one byte more is
  // refused.
  server.Set("/exact", Body(std::string(kMaxPageBytes, 'a')));
  server.Set("/over", Body(std::string(kMaxPageBytes + 1, 'b')));
  server.Set("/over-unannounced", Body(std::string(kMaxPageBytes + 1, 'c'), false));
  // A length no page has, with a small body: refused from the head alone.
  test::Route announced;
  // The length is 2 to the power of 40. Cut down to 32 bits it would become 0 and pass for a small
  // page, so the comparison needs a wider type.
  announced.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\nsmall";
  server.Set("/announced", announced);
  test::Route redirect;
  redirect.status = 302;
  redirect.location = "/over";
  // The redirect itself is small; the cap has to hold for the page it leads to as well.
  server.Set("/to-over", redirect);

  HttpClient client(nullptr);
  EXPECT_EQ(client.Get(server.Url("/exact")).body.size(), kMaxPageBytes);
  for (const char* path : {"/over", "/over-unannounced", "/announced", "/to-over"}) {
    // A new client for each path keeps one refused page from influencing the next.
    HttpClient fresh(nullptr);
    try {
      fresh.Get(server.Url(path));
      ADD_FAILURE() << path << ": no error";
    } catch (const EPageTooLarge& error) {
      EXPECT_EQ(std::string(error.what()), "The page is larger than 16 MiB") << path;
    }
  }
  // Posts answer with pages too.
  EXPECT_THROW(client.Post(server.Url("/over"), "text/plain", "x"), EPageTooLarge);
}

TEST(HttpLimits, AnswerTimeOutEndsARequestNobodyAnswers) {
  test::CannedHttpServer server({{"/held", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}},
                                {"/held"});
  HttpTransfer transfer(nullptr);
  HttpRequest request;
  request.url = server.Url("/held");
  request.answerTimeout = 300ms;
  const TransferResult result = transfer.Perform(request, {});
  // A time-out counts as Failed and not as Aborted, and its message quotes the limit that was set.
  EXPECT_EQ(result.end, TransferEnd::Failed);
  EXPECT_FALSE(result.headReceived);
  EXPECT_EQ(result.error, "No answer within 300 ms");
  EXPECT_EQ(server.Waiting(), 1);
  server.Release();

  // Once answered, a slow body is not cut: the limit is on the head.
  test::Route slow = Body(std::string(4000, 's'));
  // 4000 bytes at this pace take about a second, five times the 200 ms allowed for the answer. The
  // same transfer object is used again, so a request that timed out must leave it fit for another.
  slow.bytesPerSecond = 4000;
  server.Set("/slow", slow);
  request.url = server.Url("/slow");
  std::string body;
  TransferCallbacks callbacks;
  callbacks.onBody = [&](const char* data, size_t size) {
    body.append(data, size);
    return true;
  };
  request.answerTimeout = 200ms;
  const TransferResult slowResult = transfer.Perform(request, callbacks);
  EXPECT_EQ(slowResult.end, TransferEnd::Complete) << slowResult.error;
  EXPECT_EQ(body.size(), 4000u);
}

TEST(HttpLimits, IdleLimitEndsASilentPeerButNotASlowSteadyOne) {
  test::CannedHttpServer server({{"/held", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}},
                                {"/held"});
  test::Route stalled = Body(std::string(100, 'x'));
  stalled.sendOnly = 10;
  stalled.holdAfterSend = true;
  server.Set("/stalled", stalled);
  // Longer in all than the limit, but never a gap as long.
  test::Route steady = Body(std::string(8, 's'));
  // Eight bytes at two a second take about four seconds, with gaps of some 500 ms, a third of the
  // idle limit.
  steady.bytesPerSecond = 2;
  server.Set("/steady", steady);

  // The third value is the idle limit, the one quoted in the message below. It also covers the
  // wait for a head, since "/held" sends nothing at all and ends the same way as a body that stops
  // part way.
  const TimeLimits limits{std::chrono::seconds(5), std::chrono::milliseconds(0), 1500ms};
  for (const char* path : {"/held", "/stalled"}) {
    SCOPED_TRACE(path);
    HttpClient client(nullptr);
    client.limits = limits;
    const auto start = std::chrono::steady_clock::now();
    try {
      client.Get(server.Url(path));
      ADD_FAILURE() << "no error";
    } catch (const EIdSocketError& error) {
      EXPECT_STREQ(error.what(), "Nothing received for 1500 ms");
    }
    // Lies below the five seconds given first in the limits, so that longer limit cannot be what
    // ended the call.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  }
  server.Release();
  HttpClient client(nullptr);
  client.limits = limits;
  EXPECT_EQ(client.Get(server.Url("/steady")).body, std::string(8, 's'));
}

// Aborts `client` should a call run past a minute, so that a call held up
// for ever fails its test instead of hanging it.
class Watchdog {
 public:
  // Keeps a reference, so the client has to outlive the watchdog: declare it first, as the test
  // below does.
  explicit Watchdog(HttpClient& client)
      : thread_([this, &client] {
          std::unique_lock lock(mutex_);
          // The predicate covers spurious wake-ups as well as a test that finished before this
          // thread began to wait. The wait gives false only if the minute is over and the call is
          // still unfinished.
          if (!done_.wait_for(lock, std::chrono::minutes(1), [this] { return finished_; })) {
            fired_ = true;
            client.Abort();
          }
        }) {}
  ~Watchdog() {
    {
      // Setting the flag under the lock closes the gap between the thread's check and its wait, in
      // which the notification would be lost and the destructor would block for the full minute.
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    // The thread uses the members and the client, so it must have ended before either is
    // destroyed.
    thread_.join();
  }
  bool Fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  bool fired_ = false;
  // Declared last so that the mutex, the condition and both flags exist before the thread starts
  // to use them.
  std::thread thread_;
};

TEST(HttpLimits, RedirectBodyThatStallsOrNeverEndsIsLeftAndItsTargetFollowed) {
  test::Route stalledAtOnce;
  stalledAtOnce.body = std::string(100, 'm');
  stalledAtOnce.sendOnly = 0;
  stalledAtOnce.holdAfterSend = true;
  test::Route stalledPartWay = stalledAtOnce;
  stalledPartWay.sendOnly = 10;
  test::Route endless;
  // Sixteen times the cap and then held open, so waiting for its end cannot succeed; the client
  // has to stop reading on the amount received.
  endless.body = std::string(kMaxRedirectBodyBytes * 16, 'e');
  endless.holdAfterSend = true;
  // Gaps longer than the idle limit between bytes.
  test::Route trickle;
  // Exactly as long as the cap, so the size does not exceed it. At two bytes a second the gaps are
  // about 500 ms, and the 300 ms idle limit is what ends it.
  trickle.body = std::string(kMaxRedirectBodyBytes, 't');
  trickle.bytesPerSecond = 2;
  const std::pair<const char*, test::Route> cases[] = {
      {"head, then nothing", stalledAtOnce},
      {"part of the body, then nothing", stalledPartWay},
      {"a body past the cap", endless},
      {"a byte now and then", trickle},
  };
  // Taken by value because the route is completed below, while the array is const.
  for (auto [what, redirect] : cases) {
    SCOPED_TRACE(what);
    test::CannedHttpServer server;
    redirect.status = 302;
    redirect.contentType = "text/html";
    redirect.location = "/page";
    server.Set("/moved", redirect);
    server.Set("/page", Body("the page"));
    HttpClient client(nullptr);
    client.redirectBodyIdleLimit = 300ms;
    std::vector<std::string> hops;
    client.onRedirect = [&](const std::string& target) { hops.push_back(target); };
    Watchdog watchdog(client);
    try {
      EXPECT_EQ(client.Get(server.Url("/moved")).body, "the page");
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
    }
    EXPECT_FALSE(watchdog.Fired());
    // The target is reported once, as a full URL although the Location held only a path.
    EXPECT_EQ(hops, std::vector<std::string>{server.Url("/page")});
    EXPECT_EQ(server.Requests().size(), 2u);
  }
}

TEST(HttpLimits, PageBodyHasNoIdleLimit) {
  // The same pace that ends a redirect's body: the page arrives whole.
  test::CannedHttpServer server;
  test::Route slow = Body("slow");
  // Gaps of about 500 ms exceed the 300 ms set below. By way of "/moved" the limit is in force for
  // the redirect first, and must no longer apply once its target is being read.
  slow.bytesPerSecond = 2;
  server.Set("/slow", slow);
  test::Route redirect;
  redirect.status = 302;
  redirect.location = "/slow";
  server.Set("/moved", redirect);
  for (const char* path : {"/slow", "/moved"}) {
    SCOPED_TRACE(path);
    HttpClient client(nullptr);
    client.redirectBodyIdleLimit = 300ms;
    EXPECT_EQ(client.Get(server.Url(path)).body, "slow");
  }
}

TEST(HttpLimits, RedirectToAnythingButHttpIsNotFollowed) {
  test::CannedHttpServer server;
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "dict://127.0.0.1/x"}) {
    test::Route redirect;
    redirect.status = 302;
    redirect.location = target;
    server.Set("/away", redirect);
    HttpClient client(nullptr);
    std::string followed;
    // Called even for a target that is then refused, so a caller cannot take the report as proof
    // that the target was requested.
    client.onRedirect = [&](const std::string& to) { followed = to; };
    try {
      const HttpPage page = client.Get(server.Url("/away"));
      // Getting here means a page came back, be it a local file's content or the redirect's own
      // body. The empty handler below is the expected outcome.
      ADD_FAILURE() << target << " gave a page of " << page.body.size() << " bytes";
    } catch (const EIdSocketError&) {
    }
    EXPECT_EQ(followed.rfind(target, 0), 0u) << followed;
  }
}

}  // namespace
}  // namespace kalvora
