#pragma once
// The real windows against the demo service, the engine on the paced null
// output, and the small steps the player's tests share.
#include <QImage>
#include <QString>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainForm.h"
#include "listen/core/AudioOutput.h"
#include "listen/ui/AudioOutputFactory.h"
#include "listen/ui/Player.h"
#include "tests/e2e/support/AppHarness.h"
#include "tests/e2e/support/Controls.h"
#include "tests/support/DemoService.h"
#include "tests/support/EventWait.h"

namespace kalvora::test {

// 44100 Hz, two channels, two bytes a sample.
inline constexpr int64_t kBytesPerSecond = 176400;

using Settings = std::map<std::string, std::string>;

class PlayerApp {
 public:
  // `output` stands in for the paced null output where a test watches what
  // the engine renders.
  explicit PlayerApp(Settings settings = {}, AudioOutputFactory output = nullptr) {
    SetAudioOutputFactory(output ? std::move(output) : [] { return MakeNullOutput(); });
    HarnessOptions options;
    options.hostPort = service.hostPort();
    options.settings = std::move(settings);
    harness = std::make_unique<AppHarness>(options);
    harness->Start();
  }
  PlayerApp(const PlayerApp&) = delete;
  PlayerApp& operator=(const PlayerApp&) = delete;
  ~PlayerApp() {
    harness.reset();
    SetAudioOutputFactory(nullptr);
  }

  TMainForm& form() const { return harness->main(); }
  Player& player() const { return test::PlayerRoom(form()).Playing(); }
  AudioEngine& engine() const { return *player().Engine(); }
  HSTREAM stream() const { return player().MusicStream(); }
  ChannelActive active() const { return engine().ChannelIsActive(stream()); }
  double seconds() const {
    return engine().ChannelBytes2Seconds(stream(), engine().ChannelGetPosition(stream()));
  }

  // Searches and waits for the rows and for the size probes to finish, so
  // that the file requests counted afterwards are the player's.
  void Search(const QString& query, int rows) {
    harness->Search(query);
    const bool listed = test::PumpUntil(
        [&] {
          return !test::SearchRoom(form()).Driver().Scanning() &&
                 test::Control<QTreeWidget>(form(), "MusicView")->topLevelItemCount() == rows &&
                 form().State.MusicCount == rows;
        },
        std::chrono::seconds(20));
    ASSERT_TRUE(listed) << query.toStdString() << ": "
                        << test::Control<QTreeWidget>(form(), "MusicView")->topLevelItemCount()
                        << " rows";
    test::PumpUntil([&] { return form().State.SoundInfoRunning == 0; }, std::chrono::seconds(20));
  }

  QTreeWidgetItem* row(int i) const {
    return test::Control<QTreeWidget>(form(), "MusicView")->topLevelItem(i);
  }
  QPoint rowCentre(int i) const {
    return test::Control<QTreeWidget>(form(), "MusicView")->visualItemRect(row(i)).center();
  }
  void Select(int i) const {
    test::Control<QTreeWidget>(form(), "MusicView")->setCurrentItem(row(i));
  }
  int RowIcon(int i) const { return row(i)->data(0, Qt::UserRole + 1).toInt(); }
  const TMusic& Slot(int i) const { return form().State.MusicTable[static_cast<size_t>(i)]; }

  // How often the file of row `i` has been asked for so far.
  size_t FileRequests(int i) const {
    const std::string& url = Slot(i).Url;
    const std::string base = service.baseUrl();
    return service.requests(url.substr(url.find('/', base.size()))).size();
  }

  // Waits until row `i` is the current track and its stream plays.
  bool WaitPlaying(int i, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    return test::PumpUntil(
        [&] { return form().State.OldMusic == i && active() == ChannelActive::Playing; }, limit);
  }

  DemoService service;
  std::unique_ptr<AppHarness> harness;
};

}  // namespace kalvora::test
