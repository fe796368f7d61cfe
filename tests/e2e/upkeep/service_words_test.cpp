// The six service words typed into the search box, and near misses that
// are searched for like any text.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <string>

#include "app/ui/Forms.h"
#include "app/ui/MainForm.h"
#include "app/ui/SettingsForm.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/e2e/upkeep/UpkeepWatch.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestKeys.h"
#include "upkeep/core/FileDigest.h"
#include "upkeep/ui/AutoUpdateForm.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;
using test::AppHarness;
using test::DemoService;
using test::HarnessOptions;

// A demo service and a started program that talks to it, with `settings` written before start-up.
// The service is declared before the harness, so it is already running when the constructor body
// asks for its port, and it outlives the windows when the scene is torn down.
struct WordScene {
  explicit WordScene(std::map<std::string, std::string> settings = {}) {
    HarnessOptions options;
    options.hostPort = service.hostPort();
    options.settings = std::move(settings);
    app = std::make_unique<AppHarness>(options);
    app->Start();
  }
  // Looks in the search box's own list, not in the history file. The match is exact in case and
  // spaces, so "kalvora:selfmd5" does not stand for "kalvora:selfmd5 "; findText gives -1 when the
  // text is absent.
  bool InHistory(const QString& text) const {
    return test::Control<QComboBox>(app->main(), "SearchBox")
               ->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
  }
  DemoService service;
  std::unique_ptr<AppHarness> app;
};

TEST(ServiceWords, SwitchesFlipBackAndForthWithTheirBoxes) {
  struct Step {
    const char* word;
    // A pointer to member, so that one loop can check a different switch in each step.
    bool SettingsValues::*flag;
    bool after;
    QString text;
    QString caption;
    MsgIcon icon;
  };
  // The order matters: all steps run in one scene, and each starts from the state the last one
  // left. Reports go from 1 to false and back to true, the update check from 0 to true and back to
  // false.
  const Step steps[] = {
      {"kalvora:errormessages", &SettingsValues::errormessages, false,
       QStringLiteral("Сообщения об ошибках отключены"), QStringLiteral("Внимание"),
       MsgIcon::Warning},
      {"kalvora:errormessages", &SettingsValues::errormessages, true,
       QStringLiteral("Сообщения об ошибках включены"), QStringLiteral("Готово"),
       MsgIcon::Information},
      {"kalvora:canupdate", &SettingsValues::update, true,
       QStringLiteral("Проверка наличия обновлений включена"), QStringLiteral("Готово"),
       MsgIcon::Information},
      {"kalvora:canupdate", &SettingsValues::update, false,
       QStringLiteral("Проверка наличия обновлений отключена"), QStringLiteral("Готово"),
       MsgIcon::Information},
  };
  // Reports on and the update check off at start.
  WordScene scene({{"errormessages", "1"}, {"update", "0"}});
  for (const auto& step : steps) {
    SCOPED_TRACE(step.word);
    // Drops the previous step's box, so the count of one below is this word's own.
    scene.app->messages.clear();
    scene.app->Search(QString::fromLatin1(step.word));
    ASSERT_EQ(scene.app->messages.size(), 1u);
    EXPECT_EQ(scene.app->messages[0].text, step.text);
    EXPECT_EQ(scene.app->messages[0].caption, step.caption);
    EXPECT_EQ(scene.app->messages[0].icon, step.icon);
    EXPECT_EQ(scene.app->main().Settings.Values().*step.flag, step.after);
    // A recognised word is taken out of the box, and it is not added to the list either.
    EXPECT_EQ(test::Control<QComboBox>(scene.app->main(), "SearchBox")->currentText(), QString());
    EXPECT_FALSE(scene.InHistory(QString::fromLatin1(step.word)));
  }
  EXPECT_TRUE(scene.service.requests("/gsearch.php").empty());
}

// Starts from settings that can be told apart from the defaults, so the reset shows both in the
// file and in the windows that are already open.
TEST(ServiceWords, DefaultResetsTheSettingsFileButKeepsTheVolume) {
  WordScene scene(
      {{"quest", "0"}, {"invert", "1"}, {"hide", "0"}, {"range", "4"}, {"volume", "30"}});
  TMainForm& form = scene.app->main();
  // Proves that the written settings reached the windows; without this the checks after the reset
  // could pass though nothing had changed.
  ASSERT_FALSE(test::Windows().settings->AskBeforeBox->isChecked());
  ASSERT_EQ(test::Control<QSlider>(form, "VolumeTrackBar")->value(), 30);

  scene.app->Search(QStringLiteral("kalvora:default"));

  ASSERT_EQ(scene.app->messages.size(), 1u);
  EXPECT_EQ(scene.app->messages[0].text, QStringLiteral("Настройки сброшены"));
  EXPECT_EQ(scene.app->messages[0].caption, QStringLiteral("Готово"));
  EXPECT_EQ(scene.app->messages[0].icon, MsgIcon::Information);
  // The reset removes the file rather than writing one full of defaults.
  EXPECT_FALSE(fs::exists(scene.app->settingsFile()));
  EXPECT_TRUE(test::Windows().settings->AskBeforeBox->isChecked());
  EXPECT_FALSE(test::Windows().settings->InvertBox->isChecked());
  EXPECT_EQ(test::Windows().settings->MusicCountBox->currentIndex(), 0);
  EXPECT_TRUE(test::Windows().settings->HideLoadWinBox->isChecked());
  EXPECT_EQ(form.OuterHeight(), 480);
  // The volume set at start stays on the slider, although the file that held it is gone.
  EXPECT_EQ(test::Control<QSlider>(form, "VolumeTrackBar")->value(), 30);
  EXPECT_EQ(test::Control<QComboBox>(form, "SearchBox")->currentText(), QString());

  // With no file left, the word still reports the reset.
  scene.app->messages.clear();
  scene.app->Search(QStringLiteral("kalvora:default"));
  ASSERT_EQ(scene.app->messages.size(), 1u);
  EXPECT_EQ(scene.app->messages[0].text, QStringLiteral("Настройки сброшены"));
}

// The program's windows run inside the test process, so the expected digest is worked out at run
// time from the running executable; it changes with each build and cannot be a constant.
TEST(ServiceWords, SelfMd5ShowsTheProgramsDigest) {
  WordScene scene;
  scene.app->Search(QStringLiteral("kalvora:selfmd5"));
  ASSERT_EQ(scene.app->messages.size(), 1u);
  EXPECT_EQ(scene.app->messages[0].text.toStdString(), FileDigest(SelfExecutablePath()));
  EXPECT_EQ(scene.app->messages[0].caption, QStringLiteral("Kalvora"));
  EXPECT_EQ(test::Control<QComboBox>(scene.app->main(), "SearchBox")->currentText(), QString());
  EXPECT_FALSE(scene.InHistory(QStringLiteral("kalvora:selfmd5")));
  EXPECT_TRUE(scene.service.requests("/gsearch.php").empty());
}

// A word counts only when it matches exactly: a capital letter, a trailing space or a leading
// space each turns it into a search.
TEST(ServiceWords, NearMissesAreSearchedAndRemembered) {
  for (const QString& text : {QStringLiteral("Kalvora:selfmd5"), QStringLiteral("kalvora:selfmd5 "),
                              QStringLiteral(" kalvora:canupdate")}) {
    SCOPED_TRACE(text.toStdString());
    // A new scene for each text, so a request left from the previous one cannot satisfy the wait
    // below.
    WordScene scene;
    scene.app->Search(text);
    ASSERT_TRUE(test::PumpUntil([&] { return !scene.service.requests("/gsearch.php").empty(); }));
    EXPECT_TRUE(scene.app->messages.empty());
    EXPECT_TRUE(scene.InHistory(text));
  }
}

TEST(ServiceWords, ForceUpdateOpensTheWindowWithoutAnEarlierCheck) {
  test::TempDir root("kalvora-forceupdate");
  const std::string offered = "#!/bin/sh\n# new build\n" + std::string(50000, 'n');
  // The private half goes to the service for signing, the public half to the program as its update
  // key, so the two must come from the same pair.
  const test::Ed25519KeyPair maker = test::makeEd25519KeyPair();
  test::writeFile(root / "offered", offered);
  test::writeFile(root / "maker.pem", maker.privatePem);
  test::writeFile(root / "kalvora", "#!/bin/sh\n# old build\n");
  fs::create_directories(root / "work");
  // An empty folder becomes the current one, so that a stray file written by relative path would
  // be found at the end.
  test::CurrentFolder current(root / "work");
  DemoService service(
      {"--program", (root / "offered").string(), "--sign-key", (root / "maker.pem").string()});
  HarnessOptions options;
  options.hostPort = service.hostPort();
  options.updateKey = maker.publicBase64;
  AppHarness app(options);
  app.Start();
  ASSERT_TRUE(service.requests("/version_2").empty());  // the check is off

  test::UpdateEffects seen;
  // Must come before the word is typed: from here the program's end and the script's start are
  // only recorded, and the "old build" file plays the program's own file.
  test::Watch(*test::Windows().update, seen, root / "kalvora", [&] { return app.mainClosed(); });
  QString caption;
  // Set up before the search, since the caption has to be read while the window is open; Search
  // returns only afterwards, and the checks follow it without waiting.
  test::WhenVisible(test::Windows().update,
                    [&] { caption = test::Windows().update->windowTitle(); });
  app.Search(QStringLiteral("kalvora:forceupdate"));

  EXPECT_EQ(caption, QStringLiteral("Обновление"));
  EXPECT_EQ(service.requests("/version_2").size(), 1u);
  const fs::path work = app.dataFolder() / "update";
  // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of some 50 KB (10 + 12 +
  // 50000 = 50022 bytes offered).
  EXPECT_TRUE(test::readFile(work / "Data.tmp") == offered);
  EXPECT_EQ(seen.scriptsStarted, std::vector<fs::path>{work / "update.sh"});
  EXPECT_TRUE(fs::is_empty(root / "work"));
  EXPECT_TRUE(seen.ended);
  EXPECT_EQ(test::Control<QComboBox>(app.main(), "SearchBox")->currentText(), QString());
}

}  // namespace
}  // namespace kalvora
