#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/DemoService.h"
#include "tests/support/WaitFor.h"
#include "upkeep/core/SendError.h"

namespace kalvora {
namespace {

using test::DemoService;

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
  auto control = sender->control();
  sender->Start();
  return control;
}

TEST(SendError, TwoSendersEndTheProgramOnce) {
  DemoService service;
  std::atomic<int> ends{0};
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
  for (const std::string& site : {refusing.baseUrl(), std::string("http://127.0.0.1:9")}) {
    SCOPED_TRACE(site);
    std::atomic<int> ends{0};
    auto end = std::make_shared<EndOnce>([&ends] { ++ends; });
    ASSERT_TRUE(WaitUntilEnded({StartSender(site, end)}));
    EXPECT_EQ(ends.load(), 0);
  }
  EXPECT_EQ(refusing.requests("/mail/").size(), 1u);
}

}  // namespace
}  // namespace kalvora
