// The log-in at the main window's first showing, against the demo service.
#include <gtest/gtest.h>

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using test::AppHarness;
using test::DemoService;
using test::HarnessOptions;

HarnessOptions ForService(const DemoService& service) {
  HarnessOptions options;
  options.hostPort = service.hostPort();
  return options;
}

TEST(Login, AcceptedLogInStoresTheCookieAndReachesTheHistory) {
  DemoService service;
  HarnessOptions options = ForService(service);
  options.historyBytes = std::string("first\r\nsecond\r\n");
  AppHarness app(options);
  app.Start();
  ASSERT_FALSE(app.mainClosed());
  EXPECT_TRUE(app.main().HistoryLoaded);
  EXPECT_TRUE(app.main().State.Redirected);
  EXPECT_TRUE(app.messages.empty());

  // The first request is the log-in with both account keys, in order.
  const auto requests = service.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().path,
            "/?act=login&to=&from_host=m." + service.hostPort() +
                "&from_protocol=http&pda=1&email=demo%40kalvora.local&pass=");

  // A later request of the main client carries the log-in cookie.
  app.main().FetchPage("http://" + service.hostPort() + "/gsearch.php?section=audio&q=%61");
  const auto after = service.requests();
  EXPECT_NE(after.back().cookie.find("remixsid="), std::string::npos) << after.back().cookie;
}

TEST(Login, NoRedirectSaysTheServerIsUnavailableAndEndsWithoutTouchingFiles) {
  DemoService service({"--fault", "login-no-redirect"});
  HarnessOptions options = ForService(service);
  options.historyBytes = std::string("one\r\n\xCA\xE8\xED\xEE\r\n");
  AppHarness app(options);
  const std::string settingsBefore = test::ReadFile(app.settingsFile());
  const std::string historyBefore = test::ReadFile(app.historyFile());
  app.Start();
  EXPECT_TRUE(app.mainClosed());
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_EQ(app.messages[0].text, QStringLiteral("Сервер недоступен"));
  EXPECT_TRUE(app.messages[0].caption.isEmpty());
  EXPECT_EQ(app.messages[0].icon, MsgIcon::Error);
  EXPECT_FALSE(app.main().HistoryLoaded);
  EXPECT_EQ(test::ReadFile(app.historyFile()), historyBefore);
  EXPECT_EQ(test::ReadFile(app.settingsFile()), settingsBefore);
}

TEST(Login, ErrorAfterTheRedirectReachesTheErrorBoxAndTheWindowStays) {
  DemoService service({"--fault", "login-redirect-error"});
  HarnessOptions options = ForService(service);
  options.settings["errormessages"] = "0";
  AppHarness app(options);
  app.Start();
  test::PumpUntil([&] { return !app.messages.empty(); }, 5s);
  EXPECT_FALSE(app.mainClosed());
  EXPECT_TRUE(app.main().isVisible());
  EXPECT_TRUE(app.main().State.Redirected);
  EXPECT_FALSE(app.main().HistoryLoaded);
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_EQ(app.messages[0].text, QStringLiteral("HTTP/1.1 500 Internal Server Error"));
  EXPECT_EQ(app.messages[0].icon, MsgIcon::Error);
}

}  // namespace
}  // namespace kalvora
