/*
 * Runs real sender threads against local HTTP servers and checks when a posted error report ends
 * the program. The end action is a counter wrapped in a shared EndOnce, so a test can see whether
 * it ran and how often. Each test starts its senders, waits for their control blocks to report
 * that they stopped, and only then reads the counter and the requests the server recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/CannedHttpServer.h"
#include "tests/support/DemoService.h"
#include "tests/support/WaitFor.h"
#include "upkeep/core/SendError.h"

namespace kalvora {
namespace {

using test::DemoService;

// The control blocks are shared, so they can be polled whatever becomes of the sender objects. The
// result is false if a sender is still running after 20 seconds.
bool WaitUntilEnded(const std::vector<std::shared_ptr<WorkerThread::Control>>& senders) {
  return test::WaitFor(
      [&] {
        return std::none_of(senders.begin(), senders.end(),
                            [](const auto& control) { return control->running.load(); });
      },
      std::chrono::seconds(20));
}

std::shared_ptr<WorkerThread::Control> StartSender(const std::string& site,
                                                   std::shared_ptr<EndOnce> end) {
  SendErrorJob job;
  job.makerSite = site;
  job.reportSender = "reports@kalvora.local";
  job.report.userName = "Иван";
  job.report.description = "0123456789";
  job.report.errorClass = "kalvora::EForcedError";
  job.end = std::move(end);
  auto* sender = new TSendError(std::move(job));
  // The control block is fetched before Start, and the sender is not touched after it; callers
  // follow the thread through this block alone.
  auto control = sender->control();
  sender->Start();
  return control;
}

TEST(SendError, TwoSendersEndTheProgramOnce) {
  DemoService service;
  std::atomic<int> ends{0};
  // Both senders hold the same EndOnce, so two successful posts still raise the counter just once.
  // With one object each it would reach 2.
  auto end = std::make_shared<EndOnce>([&ends] { ++ends; });
  const std::vector<std::shared_ptr<WorkerThread::Control>> senders = {
      StartSender(service.baseUrl(), end), StartSender(service.baseUrl(), end)};
  ASSERT_TRUE(WaitUntilEnded(senders));
  EXPECT_EQ(ends.load(), 1);
  const auto posts = service.requests("/mail/");
  ASSERT_EQ(posts.size(), 2u);
  for (const auto& post : posts) {
    EXPECT_EQ(post.field("f2").value_or(""), "kalvora::EForcedError");
    EXPECT_EQ(post.cookie, "");
  }
}

TEST(SendError, FailedPostEndsOnlyTheSender) {
  DemoService refusing({"--fault", "mail-500"});
  // The first site answers with an error, the second is meant to refuse the connection. In both
  // cases the thread must finish without running the end action.
  for (const std::string& site : {refusing.baseUrl(), std::string("http://127.0.0.1:9")}) {
    SCOPED_TRACE(site);
    std::atomic<int> ends{0};
    auto end = std::make_shared<EndOnce>([&ends] { ++ends; });
    ASSERT_TRUE(WaitUntilEnded({StartSender(site, end)}));
    EXPECT_EQ(ends.load(), 0);
  }
  // Exactly one request also shows that the refused post was not repeated.
  EXPECT_EQ(refusing.requests("/mail/").size(), 1u);
}

TEST(SendError, OnlyASuccessStatusCountsAsSent) {
  struct Case {
    std::string answer;  // status line and headers
    int ends;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK", 1},
      {"HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n", 1},
      {"HTTP/1.1 204 No Content\r\n\r\n", 1},
      // Redirects are not followed: the report would go nowhere.
      {"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n", 0},
      {"HTTP/1.1 301 Moved Permanently\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n", 0},
      {"HTTP/1.1 303 See Other\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n", 0},
      {"HTTP/1.1 307 Temporary Redirect\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n", 0},
      {"HTTP/1.1 300 Multiple Choices\r\nContent-Length: 0\r\n\r\n", 0},
      {"HTTP/1.1 304 Not Modified\r\n\r\n", 0},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.substr(0, c.answer.find('\r')));
    test::CannedHttpServer server(
        {{"/mail/", c.answer}, {"/elsewhere", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
    std::atomic<int> ends{0};
    auto end = std::make_shared<EndOnce>([&ends] { ++ends; });
    ASSERT_TRUE(WaitUntilEnded({StartSender(server.Url(""), end)}));
    EXPECT_EQ(ends.load(), c.ends);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].starts_with("POST /mail/ ")) << requests[0];
  }
}

// Same rule as above against the demo service: the redirect's target must never be requested, and
// the end action must not run.
TEST(SendError, RedirectingReportFormOfTheDemoServiceIsAFailedPost) {
  DemoService service({"--fault", "report-redirect"});
  std::atomic<int> ends{0};
  auto end = std::make_shared<EndOnce>([&ends] { ++ends; });
  ASSERT_TRUE(WaitUntilEnded({StartSender(service.baseUrl(), end)}));
  EXPECT_EQ(ends.load(), 0);
  EXPECT_EQ(service.requests("/mail/").size(), 1u);
  EXPECT_TRUE(service.requests("/mail/sent").empty());
}

}  // namespace
}  // namespace kalvora
