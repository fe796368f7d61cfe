// The program's HTTP client against the demo service: redirects, the shared
// cookie store, error statuses, aborts and the body's charset.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/ConnectionSettings.h"
#include "net/CookieStore.h"
#include "net/HttpClient.h"
#include "tests/support/DemoService.h"
#include "tests/support/WaitFor.h"

namespace kalvora {
namespace {

using test::DemoService;

std::string LoginUrlFor(const DemoService& service, const std::string& email,
                        const std::string& password) {
  ConnectionSettings settings;
  settings.LoginHost = service.hostPort();
  settings.MobileHost = "m.kalvora.local";
  settings.AccountEmail = email;
  return LoginUrl(settings, password);
}

TEST(HttpClient, FollowsTheLogInRedirectAndSharesItsCookieWithEveryClient) {
  DemoService service;
  CookieStore cookies;
  HttpClient client(&cookies);
  std::vector<std::string> redirects;
  client.onRedirect = [&](const std::string& target) { redirects.push_back(target); };
  const HttpPage page = client.Get(LoginUrlFor(service, "demo@kalvora.local", ""));
  EXPECT_EQ(page.status, 200);
  ASSERT_EQ(redirects.size(), 1u);
  EXPECT_NE(redirects[0].find("/login_done"), std::string::npos);

  // A second client on another thread carries the same cookie.
  std::thread([&] {
    HttpClient other(&cookies);
    other.Get(service.url("/gsearch.php?section=audio&q=%61"));
  }).join();
  const auto searches = service.requests("/gsearch.php");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].cookie.rfind("remixsid=", 0), 0u) << searches[0].cookie;
  EXPECT_EQ(searches[0].header("accept").value_or(""), "text/html, */*");
  EXPECT_EQ(searches[0].header("user-agent").value_or(""),
            "Mozilla/3.0 (compatible; Indy Library)");
}

TEST(HttpClient, ClientsFirstUsedAtOnceOnSeveralThreadsShareOneCookieStore) {
  DemoService service;
  // The store and the clients are made before anything is fetched; their
  // first requests then start together, each on its own thread.
  CookieStore cookies;
  constexpr int kClients = 4;
  std::vector<std::unique_ptr<HttpClient>> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(std::make_unique<HttpClient>(&cookies));
  std::promise<void> go;
  const std::shared_future<void> start = go.get_future().share();
  std::vector<std::thread> threads;
  std::vector<int> statuses(kClients, 0);
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      start.wait();
      statuses[static_cast<size_t>(i)] = clients[static_cast<size_t>(i)]
                                             ->Get(LoginUrlFor(service, "demo@kalvora.local", ""))
                                             .status;
    });
  }
  go.set_value();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(statuses, std::vector<int>(kClients, 200));
  EXPECT_EQ(service.requests("/?act=login").size(), static_cast<size_t>(kClients));

  // Whichever made the store's handle, a client made later carries the cookie.
  HttpClient later(&cookies);
  later.Get(service.url("/gsearch.php?section=audio&q=%61"));
  const auto searches = service.requests("/gsearch.php");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0].cookie.rfind("remixsid=", 0), 0u) << searches[0].cookie;
}

TEST(HttpClient, AccountValuesCannotAddQueryKeys) {
  DemoService service;
  HttpClient client(nullptr);
  client.Get(LoginUrlFor(service, "a&pass=x", "p&w d#"));
  const auto requests = service.requests("/?act=login");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].path.find("&email=a%26pass%3Dx&pass=p%26w%20d%23"), std::string::npos)
      << requests[0].path;
}

TEST(HttpClient, WrongAccountGetsNoRedirect) {
  DemoService service;
  HttpClient client(nullptr);
  bool redirected = false;
  client.onRedirect = [&](const std::string&) { redirected = true; };
  EXPECT_EQ(client.Get(LoginUrlFor(service, "someone@else", "")).status, 200);
  EXPECT_FALSE(redirected);
}

TEST(HttpClient, ErrorsAreExceptions) {
  DemoService service({"--fault", "search-500"});
  HttpClient client(nullptr);
  try {
    client.Get(service.url("/gsearch.php?section=audio&q=%61"));
    FAIL() << "no exception";
  } catch (const EIdHTTPProtocolException& e) {
    EXPECT_EQ(e.status(), 500);
    EXPECT_STREQ(e.what(), "HTTP/1.1 500 Internal Server Error");
  }
  // Nothing listens on port 9 of the loopback.
  EXPECT_THROW(client.Get("http://127.0.0.1:9/"), EIdSocketError);
}

TEST(HttpClient, HowAStreamEndedIsOneExceptionInOneOrder) {
  struct Case {
    const char* what;
    TransferEnd end;
    bool headReceived;
    long status;
    bool tooManyRedirects;
    const char* error;    // the connection's words
    int thrown;           // 0 none, 1 protocol, 2 socket
    const char* message;  // of what is thrown
  };
  const Case cases[] = {
      {"whole answer", TransferEnd::Complete, true, 200, false, "", 0, ""},
      {"whole 304", TransferEnd::Complete, true, 304, false, "", 0, ""},
      {"redirects over the limit, their body cut", TransferEnd::Stopped, true, 302, true, "", 1,
       kTooManyRedirects},
      {"error status", TransferEnd::Complete, true, 404, false, "", 1, "HTTP/1.1 404 Not Found"},
      {"error status, its body stopped", TransferEnd::Stopped, true, 503, false, "", 1,
       "HTTP/1.1 503 Service Unavailable"},
      {"unnamed error status", TransferEnd::Complete, true, 418, false, "", 1,
       "HTTP/1.1 418 Error"},
      {"cut in the body", TransferEnd::Failed, true, 200, false, "Connection reset", 2,
       "Connection reset"},
      {"no connection", TransferEnd::Failed, false, 0, false, "", 2, "Socket Error"},
      {"aborted", TransferEnd::Aborted, true, 200, false, "", 2, "Socket Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamResult result;
    result.transfer.end = c.end;
    result.transfer.headReceived = c.headReceived;
    result.transfer.head.status = c.status;
    result.transfer.error = c.error;
    result.tooManyRedirects = c.tooManyRedirects;
    int thrown = 0;
    std::string message;
    try {
      ThrowIfFailed(result);
    } catch (const EIdHTTPProtocolException& e) {
      thrown = 1;
      message = e.what();
      EXPECT_EQ(e.status(), c.status);
    } catch (const EIdSocketError& e) {
      thrown = 2;
      message = e.what();
    }
    EXPECT_EQ(thrown, c.thrown);
    EXPECT_EQ(message, c.message);
  }
}

TEST(HttpClient, AbortEndsATransferThatWaitsOnTheServer) {
  struct Case {
    const char* what;
    const char* fault;
    std::string (*url)(const DemoService&);
    const char* path;  // the request the service records
  };
  // Neither call ends on its own within the wait below (the service never
  // answers the log-in; the stall lasts a minute): only the abort ends it.
  const Case cases[] = {
      {"no answer to the request", "silent-login",
       [](const DemoService& s) { return LoginUrlFor(s, "demo@kalvora.local", ""); },
       "/?act=login"},
      {"the head, then nothing of the body", "stall",
       [](const DemoService& s) { return s.url("/long/30.mp3"); }, "/long/30.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpClient client(nullptr);
    // Declared before the service, so it is waited for after the service
    // has stopped: a call the abort failed to end cannot hang the test.
    std::future<std::string> ended;
    DemoService service({"--fault", c.fault});
    ended = std::async(std::launch::async, [&] {
      try {
        client.Get(c.url(service));
        return std::string("returned a page");
      } catch (const EIdSocketError& e) {
        return std::string(e.what());
      }
    });
    ASSERT_TRUE(test::WaitFor([&] { return !service.requests(c.path).empty(); }));
    client.Abort();
    ASSERT_TRUE(test::WaitFor(
        [&] { return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(ended.get(), "Operation aborted");
    EXPECT_EQ(service.requests(c.path).size(), 1u);
  }
}

TEST(HttpClient, PageTextIsDecodedByItsCharset) {
  DemoService service;
  CookieStore cookies;
  HttpClient client(&cookies);
  client.Get(LoginUrlFor(service, "demo@kalvora.local", ""));
  // "Кино" in Windows-1251, percent-encoded as the search sends it.
  const HttpPage page = client.Get(service.url("/gsearch.php?section=audio&q=%CA%E8%ED%EE"));
  EXPECT_NE(page.contentType.find("windows-1251"), std::string::npos);
  EXPECT_NE(page.Text().find("\xD0\x90\xD1\x83\xD0\xB4\xD0\xB8\xD0\xBE\xD0\xB7\xD0\xB0\xD0\xBF\xD0"
                             "\xB8\xD1\x81\xD0\xB8 ("),
            std::string::npos);  // "Аудиозаписи ("
  EXPECT_NE(page.Text().find("\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE"), std::string::npos);  // "Кино"
}

TEST(HttpClient, ResolvesRelativeRedirectTargets) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"http://h:1/a/b?x=1", "/c", "http://h:1/c"},
      {"http://h:1/a/b?x=1", "c?d", "http://h:1/a/c?d"},
      {"http://h:1", "c", "http://h:1/c"},
      {"http://h:1/a", "http://o/p", "http://o/p"},
      {"http://h:1/a/b?x=1", "../c", "http://h:1/c"},
      {"http://h:1/a/b", "//o:2/p", "http://o:2/p"},
      {"http://h:1/a/b?x=1", "?y=2", "http://h:1/a/b?y=2"},
  };
  for (const auto& [base, target, expected] : cases)
    EXPECT_EQ(ResolveUrl(base, target), expected) << base << " " << target;
}

}  // namespace
}  // namespace kalvora
