#include "base/Settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kalvora {
namespace {

TEST(LiveSettings, ObserversHearOnlyRealChangesWithTheNewValues) {
  LiveSettings settings;
  std::vector<SettingsValues> heard;
  const auto subscription =
      settings.Subscribe([&heard](const SettingsValues& now) { heard.push_back(now); });

  settings.Set(settings.Values());
  settings.Change([](SettingsValues& v) { v.volume = 100; });  // the value it has
  EXPECT_TRUE(heard.empty());

  settings.Change([](SettingsValues& v) { v.volume = 37; });
  settings.Change([](SettingsValues& v) { v.path = "/music"; });
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].volume, 37);
  EXPECT_EQ(heard[0].path, "");
  EXPECT_EQ(heard[1].volume, 37);
  EXPECT_EQ(heard[1].path, "/music");
  EXPECT_EQ(settings.Values(), heard[1]);
}

TEST(LiveSettings, EndedSubscriptionsHearNothingWhateverTheOrderOfEnding) {
  int calls = 0;
  auto count = [&calls](const SettingsValues&) { ++calls; };
  {
    LiveSettings settings;
    LiveSettings::Subscription reset = settings.Subscribe(count);
    reset.Reset();
    { const auto gone = settings.Subscribe(count); }
    LiveSettings::Subscription moved = settings.Subscribe(count);
    LiveSettings::Subscription target = std::move(moved);
    // The moved-from handle no longer holds the observer.
    moved.Reset();  // NOLINT(bugprone-use-after-move): what is tested
    settings.Change([](SettingsValues& v) { v.hide = !v.hide; });
    EXPECT_EQ(calls, 1);

    // Assigning over a live subscription ends the one it held.
    target = settings.Subscribe(count);
    settings.Change([](SettingsValues& v) { v.hide = !v.hide; });
    EXPECT_EQ(calls, 2);
  }
  // A subscription may outlive the settings it came from.
  auto settings = std::make_unique<LiveSettings>();
  LiveSettings::Subscription outliving = settings->Subscribe(count);
  settings.reset();
  outliving.Reset();
  EXPECT_EQ(calls, 2);
}

TEST(LiveSettings, ObserversMayChangeValuesAndLeaveWhileBeingTold) {
  LiveSettings settings;
  LiveSettings::Subscription later;
  std::vector<int> laterHeard;
  // The first observer holds the volume to at most 50 and, once it has
  // done so, ends the later subscription.
  const auto first = settings.Subscribe([&](const SettingsValues& now) {
    if (now.volume > 50) {
      settings.Change([](SettingsValues& v) { v.volume = 50; });
      later.Reset();
    }
  });
  later = settings.Subscribe(
      [&laterHeard](const SettingsValues& now) { laterHeard.push_back(now.volume); });
  std::vector<int> lastHeard;
  const auto last = settings.Subscribe(
      [&lastHeard](const SettingsValues& now) { lastHeard.push_back(now.volume); });

  settings.Change([](SettingsValues& v) { v.volume = 90; });
  EXPECT_EQ(settings.Values().volume, 50);
  // The nested change reached the later observer before it left; after it
  // left it heard nothing more. Nobody was told a stale 90 afterwards.
  EXPECT_EQ(laterHeard, std::vector<int>({50}));
  ASSERT_FALSE(lastHeard.empty());
  for (const int volume : lastHeard) EXPECT_EQ(volume, 50);

  settings.Change([](SettingsValues& v) { v.volume = 20; });
  EXPECT_EQ(laterHeard, std::vector<int>({50}));
  EXPECT_EQ(lastHeard.back(), 20);
}

}  // namespace
}  // namespace kalvora
