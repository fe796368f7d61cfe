// The log-in at the main window's first showing, against the demo service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/PasswordForm.h"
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
  EXPECT_TRUE(app.main().Redirected);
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
  EXPECT_TRUE(app.main().Redirected);
  EXPECT_FALSE(app.main().HistoryLoaded);
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_EQ(app.messages[0].text, QStringLiteral("HTTP/1.1 500 Internal Server Error"));
  EXPECT_EQ(app.messages[0].icon, MsgIcon::Error);
}

TEST(Login, PasswordNothingHoldsIsAskedForOnceUnlessTheAccountHasNone) {
  const std::string secret = "s3cret-Pa55";
  const struct {
    const char* name;
    std::optional<std::string> stored;  // what the secret store holds
    std::optional<bool> noPassword;     // the connection file's record
    std::optional<std::string> typed;   // the answer to the prompt; none: cancelled
    bool asked;
    std::string sent;
  } cases[] = {
      {"kept in the store", secret, std::nullopt, std::nullopt, false, secret},
      {"kept nowhere, older file", std::nullopt, std::nullopt, secret, true, secret},
      {"kept nowhere, account with a password", std::nullopt, false, secret, true, secret},
      {"kept nowhere, prompt cancelled", std::nullopt, std::nullopt, std::nullopt, true, ""},
      {"kept nowhere, account without a password", std::nullopt, true, std::nullopt, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DemoService service(c.sent.empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{"--password", c.sent});
    HarnessOptions options = ForService(service);
    options.password = c.stored;
    options.noPassword = c.noPassword;
    AppHarness app(options);
    // Answers each password prompt while the call that opened it waits.
    int prompts = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* form = qobject_cast<TPasswordForm*>(QApplication::activeModalWidget());
      if (!form) return;
      ++prompts;
      if (c.typed) {
        form->PasswordEdit->setText(QString::fromStdString(*c.typed));
        form->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
      } else {
        form->findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
      }
    });
    watch.start(5);
    app.Start();
    ASSERT_FALSE(app.mainClosed());
    EXPECT_TRUE(app.main().Redirected);
    EXPECT_EQ(prompts, c.asked ? 1 : 0);
    const auto logins = service.requests("/?act=login");
    ASSERT_EQ(logins.size(), 1u);
    const std::string path = logins.front().path;
    EXPECT_EQ(path.substr(path.rfind("&pass=")), "&pass=" + c.sent);

    // Once a run: the next log-in asks no more.
    app.main().LoginIn();
    EXPECT_EQ(prompts, c.asked ? 1 : 0);
    EXPECT_EQ(service.requests("/?act=login").size(), 2u);

    // No file of the run holds the password.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(app.root())) {
      if (entry.is_regular_file()) {
        EXPECT_EQ(test::ReadFile(entry.path()).find(secret), std::string::npos) << entry.path();
      }
    }
  }
}

}  // namespace
}  // namespace kalvora
