// The log-in at the main window's first showing, against the demo service.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/ConnectionForm.h"
#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/PasswordForm.h"
#include "app/ui/SecretStore.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

using test::AppHarness;
using test::DemoService;
using test::HarnessOptions;

// Runs the program's start against a demo service and checks how the log-in goes: what is sent,
// which windows and messages appear, and what is left in the files. The tests fill in
// HarnessOptions first, because the AppHarness constructor already lays out the data folder and
// runs beforeMainWindow; Start then performs the log-in. Windows that open during Start are
// answered by handlers or timers set beforehand, since the test's own code stands still until it
// returns. A handler put in onConnectionWindow has to raise connectionWindows itself.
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

TEST(Login, AFailedLogInLeftInTheConnectionWindowEndsWithoutTouchingFiles) {
  DemoService service({"--fault", "login-no-redirect"});
  HarnessOptions options = ForService(service);
  // The second line is not valid UTF-8, so a load and save through the wrong encoding would change
  // the bytes and fail the comparison below.
  options.historyBytes = std::string("one\r\n\xCA\xE8\xED\xEE\r\n");
  AppHarness app(options);
  const std::string settingsBefore = test::ReadFile(app.settingsFile());
  const std::string historyBefore = test::ReadFile(app.historyFile());
  app.Start();
  EXPECT_TRUE(app.programEnded);
  EXPECT_EQ(app.connectionWindows, 1);
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_EQ(app.messages[0].text, QStringLiteral("Сервер недоступен"));
  EXPECT_TRUE(app.messages[0].caption.isEmpty());
  EXPECT_EQ(app.messages[0].icon, MsgIcon::Error);
  EXPECT_FALSE(app.main().HistoryLoaded);
  EXPECT_EQ(test::ReadFile(app.historyFile()), historyBefore);
  EXPECT_EQ(test::ReadFile(app.settingsFile()), settingsBefore);
}

TEST(Login, AFailedLogInIsPutRightInTheConnectionWindowAndTriedAgain) {
  struct Case {
    const char* what;
    std::vector<std::string> serviceArgs;
    std::string email;                  // what the connection file says
    std::optional<std::string> stored;  // the password the store holds
    QString message;
  };
  // Each case makes the first try fail for another reason, and the handler below removes all of
  // them at once: it clears the faults, corrects the address and, where a wrong password was kept,
  // replaces it.
  const Case cases[] = {
      {"the account refused",
       {},
       "dmeo@kalvora.local",
       std::string(),
       QStringLiteral("Сервер недоступен")},
      {"a wrong password kept",
       {"--password", "right"},
       "demo@kalvora.local",
       std::string("wrong"),
       QStringLiteral("Сервер недоступен")},
      {"the redirect's target failing",
       {"--fault", "login-redirect-error"},
       "demo@kalvora.local",
       std::string(),
       QStringLiteral("Сервер недоступен: Сервер ответил ошибкой 500.")},
      {"a log-in never answered",
       {"--fault", "silent-login"},
       "demo@kalvora.local",
       std::string(),
       QStringLiteral("Сервер недоступен: Сервер не ответил вовремя.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DemoService service(c.serviceArgs);
    HarnessOptions options = ForService(service);
    options.email = c.email;
    options.password = c.stored;
    options.noPassword = false;
    AppHarness app(options);
    // Limits of a second let the case with no answer time out quickly. They have to be in place
    // before Start, which makes the first try.
    app.main().LogInLimits = {1s, std::chrono::milliseconds(0), 1s};
    QString sentEmail;
    // A mark that differs from an empty field: if the handler never ran, the check that no
    // password was shown fails on it.
    QString passwordShown = QStringLiteral("?");
    app.onConnectionWindow = [&](TConnectionForm& form) {
      ++app.connectionWindows;
      sentEmail = form.AccountEmailEdit->text();
      passwordShown = form.AccountPasswordEdit->text();
      service.setFaults({});
      form.AccountEmailEdit->setText(QStringLiteral("demo@kalvora.local"));
      // True for the second case only, whose service wants "right" while the store holds "wrong".
      // Testing the optional first keeps one without a value from being dereferenced.
      if (c.stored && !c.stored->empty())
        form.AccountPasswordEdit->setText(QStringLiteral("right"));
      form.findChild<QPushButton*>(QStringLiteral("SaveBtn"))->click();
    };
    app.Start();

    // One message for two tries: the second must bring none.
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].text, c.message);
    EXPECT_EQ(app.connectionWindows, 1);
    EXPECT_EQ(sentEmail, QString::fromStdString(c.email));
    EXPECT_EQ(passwordShown, QString());
    // Logged in at the second try, and the start went on.
    EXPECT_FALSE(app.programEnded);
    EXPECT_TRUE(app.main().HistoryLoaded);
    // Each redirect followed once; the target failed the first time.
    EXPECT_EQ(service.requests("/login_done").size(),
              c.message.endsWith(QStringLiteral("500.")) ? 2u : 1u);
    if (c.stored && !c.stored->empty()) {
      EXPECT_EQ(app.main().Secrets->ReadPassword(), std::optional<std::string>("right"));
    }
  }
}

TEST(Login, AFirstStartLeftWithoutConnectionSettingsEndsQuietly) {
  DemoService service;
  HarnessOptions options = ForService(service);
  // Runs before the main window exists, so the first look for the connection file already finds
  // none.
  options.beforeMainWindow = [](const std::filesystem::path& data) {
    std::filesystem::remove(data / "connection");
  };
  AppHarness app(options);
  app.Start();
  EXPECT_EQ(app.connectionWindows, 1);
  EXPECT_TRUE(app.programEnded);
  EXPECT_TRUE(app.messages.empty());
  EXPECT_TRUE(service.requests().empty());
}

TEST(Login, AnUnreadableConnectionFileSaysWhyAndIsPutRightInTheWindow) {
  DemoService service;
  HarnessOptions options = ForService(service);
  bool planted = false;
  options.beforeMainWindow = [&](const std::filesystem::path& data) {
    std::filesystem::remove(data / "connection");
    // mkfifo fails if the name is taken, hence the removal first. A pipe exists but is no regular
    // file, and a plain blocking open for reading would wait for a writer that never comes.
    planted = mkfifo((data / "connection").c_str(), 0600) == 0;
  };
  AppHarness app(options);
  ASSERT_TRUE(planted);
  const std::filesystem::path file = app.dataFolder() / "connection";
  app.onConnectionWindow = [&](TConnectionForm& form) {
    ++app.connectionWindows;
    const QString host = QString::fromStdString(service.hostPort());
    form.LoginHostEdit->setText(host);
    form.MobileHostEdit->setText(host);
    form.SearchHostEdit->setText(host);
    form.FileHostPatternEdit->setText(host + QStringLiteral("/cs{server}"));
    form.AccountEmailEdit->setText(QStringLiteral("demo@kalvora.local"));
    // With the account recorded as having no password, the log-in that follows opens no prompt,
    // which nothing in this test would answer.
    form.NoPasswordBox->setChecked(true);
    form.findChild<QPushButton*>(QStringLiteral("SaveBtn"))->click();
  };
  app.Start();
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_TRUE(
      app.messages[0].text.startsWith(QStringLiteral("Не удалось прочитать файл подключения «")))
      << app.messages[0].text.toStdString();
  EXPECT_EQ(app.connectionWindows, 1);
  EXPECT_TRUE(app.main().HistoryLoaded);
  // Saving has put a regular file where the pipe was; writing into the pipe would have left this
  // false.
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_EQ(service.requests("/login_done").size(), 1u);
}

TEST(Login, PasswordNothingHoldsIsAskedForOnceUnlessTheAccountHasNone) {
  const std::string secret = "s3cret-Pa55";
  const struct {
    const char* name;
    std::optional<std::string> stored;  // what the secret store holds
    // Three states: true means there is no password to ask for, false means there is one, and no
    // value stands for an older file without the record.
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
    // The service demands a password only where one is expected to be sent. In the cancelled case
    // it is started without one, so the log-in with an empty pass still succeeds.
    DemoService service(c.sent.empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{"--password", c.sent});
    HarnessOptions options = ForService(service);
    options.password = c.stored;
    options.noPassword = c.noPassword;
    AppHarness app(options);
    // Answers each password prompt while the call that opened it waits.
    int prompts = 0;
    // Start does not return while a prompt is open, but the prompt's own event loop still fires
    // this timer, which is how the answer gets in.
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
    // pass is the last parameter, so the cut from its name to the end holds the whole value. The
    // secret has only letters, digits and a hyphen, which URL encoding leaves as they are, unlike
    // the @ of the address.
    EXPECT_EQ(path.substr(path.rfind("&pass=")), "&pass=" + c.sent);

    // Once a run: the next log-in asks no more.
    app.main().LoginIn();
    // Holds for the cancelled prompt too: the second log-in goes out without asking again.
    EXPECT_EQ(prompts, c.asked ? 1 : 0);
    EXPECT_EQ(service.requests("/?act=login").size(), 2u);

    // No file of the run holds the password.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(app.root())) {
      if (entry.is_regular_file()) {
        // Looks for the secret's plain bytes, also in the case where the store holds it from the
        // start.
        EXPECT_EQ(test::ReadFile(entry.path()).find(secret), std::string::npos) << entry.path();
      }
    }
  }
}

}  // namespace
}  // namespace kalvora
