// Probers against canned answers: a size that is no number, and a stop that
// comes after the results were already handed over.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "tests/support/CannedHttpServer.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/listen/SoundInfoFixture.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

std::string Mp3Answer(const std::string& length) {
  return "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " + length + "\r\n\r\n" +
         std::string(256, '\xff');
}

TEST(SoundInfoStop, LengthThatIsNoNumberEndsOnlyThatProbersRange) {
  std::map<std::string, std::string> answers;
  for (int i = 0; i < 10; ++i) answers["/" + std::to_string(i) + ".mp3"] = Mp3Answer("1048576");
  answers["/0.mp3"] = Mp3Answer("1O48576");  // a letter O among the digits
  test::CannedHttpServer server(answers);
  test::SoundInfoFixture probe;
  probe.Fill(10, [&](int i) { return server.Url("/" + std::to_string(i) + ".mp3"); });

  probe.threads->StartSoundInfo();
  ASSERT_TRUE(probe.RunUntilDone());

  // The first prober ([0,2)) stops at row 0; the others fill their ranges.
  for (int row = 0; row < 10; ++row) {
    const TMusic& music = probe.state->MusicTable[static_cast<size_t>(row)];
    if (row < 2) {
      EXPECT_FALSE(probe.cells.contains(row)) << row;
      EXPECT_EQ(music.Size, test::SoundInfoFixture::kUntouched) << row;
    } else {
      EXPECT_EQ(probe.cells[row], std::make_pair(std::string("1.00 MB"), std::string("32 Kb/s")))
          << row;
      EXPECT_EQ(music.Size, 1048576) << row;
    }
  }
  for (const std::string& request : server.Requests()) {
    EXPECT_FALSE(request.starts_with("GET /1.mp3 ")) << "row 1 was probed after the bad answer";
  }
}

TEST(SoundInfoStop, ResultsAlreadyHandedOverDoNotLandAfterTerminate) {
  std::map<std::string, std::string> answers;
  for (int i = 0; i < 12; ++i) answers["/" + std::to_string(i) + ".mp3"] = Mp3Answer("4000000");
  test::CannedHttpServer server(answers);
  test::SoundInfoFixture probe;
  probe.Fill(12, [&](int i) { return server.Url("/" + std::to_string(i) + ".mp3"); });

  probe.threads->StartSoundInfo();
  // Every prober has finished its range, its results waiting in the queue of
  // a user-interface thread that has not run them yet.
  ASSERT_TRUE(test::WaitFor([&] { return probe.ThreadsEnded(); }, 20s));
  probe.threads->TerminateGetSoundInfo();
  probe.Fill(12, [](int i) { return "http://new.invalid/" + std::to_string(i); });
  probe.ui.RunPending();

  EXPECT_TRUE(probe.cells.empty());
  for (int row = 0; row < 12; ++row) {
    EXPECT_EQ(probe.state->MusicTable[static_cast<size_t>(row)].Size,
              test::SoundInfoFixture::kUntouched);
    EXPECT_EQ(probe.state->MusicTable[static_cast<size_t>(row)].Bitrate,
              test::SoundInfoFixture::kUntouched);
  }
  // Stopping leaves the count alone: the next start sets it.
  EXPECT_EQ(probe.state->SoundInfoRunning, 5);
}

TEST(SoundInfoStop, ShutdownDropsResultsStillQueuedFromEarlierSearches) {
  std::map<std::string, std::string> answers;
  for (int i = 0; i < 6; ++i) answers["/" + std::to_string(i) + ".mp3"] = Mp3Answer("4000000");
  test::CannedHttpServer server(answers);
  test::SoundInfoFixture probe;
  probe.Fill(6, [&](int i) { return server.Url("/" + std::to_string(i) + ".mp3"); });

  // Two searches run to their end while the user-interface thread is busy,
  // the second started over the first; then the program ends.
  for (int search = 0; search < 2; ++search) {
    probe.threads->StartSoundInfo();
    ASSERT_TRUE(test::WaitFor([&] { return probe.ThreadsEnded(); }, 20s));
  }
  ASSERT_TRUE(probe.threads->Shutdown(std::chrono::seconds(5)));
  probe.ui.RunPending();

  EXPECT_TRUE(probe.cells.empty());
  EXPECT_EQ(probe.state->MusicTable[0].Size, test::SoundInfoFixture::kUntouched);
}

// Ten rows whose server takes the requests and does not answer.
struct BlockedProbers {
  std::map<std::string, std::string> answers;
  std::set<std::string> paths;
  std::unique_ptr<test::CannedHttpServer> server;
  test::SoundInfoFixture probe;

  BlockedProbers() {
    for (int i = 0; i < 10; ++i) {
      const std::string path = "/held" + std::to_string(i) + ".mp3";
      answers[path] = Mp3Answer("3500000");
      paths.insert(path);
    }
    server = std::make_unique<test::CannedHttpServer>(answers, paths);
    probe.Fill(10, [&](int i) { return server->Url("/held" + std::to_string(i) + ".mp3"); });
    probe.threads->StartSoundInfo();
  }
  // Every prober waits in its first request.
  bool AllWaiting() {
    return test::WaitFor([&] { return server->Waiting() == 5; }, 20s);
  }
};

TEST(SoundInfoStop, TerminateCutsProbersBlockedInTheirRequest) {
  BlockedProbers blocked;
  ASSERT_TRUE(blocked.AllWaiting());
  test::SoundInfoFixture& probe = blocked.probe;

  probe.threads->TerminateGetSoundInfo();
  // Nobody waited for them, yet their threads end: the requests were cut.
  EXPECT_TRUE(test::WaitFor([&] { return probe.ThreadsEnded(); }, 5s));
  // The next search refills the table; the old answers arrive after all.
  probe.Fill(10, [](int i) { return "http://new.invalid/" + std::to_string(i); });
  blocked.server->Release();
  EXPECT_TRUE(test::WaitFor([&] { return probe.ThreadsEnded(); }, 5s));
  probe.ui.RunUntil([] { return false; }, 200);

  EXPECT_TRUE(probe.cells.empty());
  for (int row = 0; row < 10; ++row) {
    EXPECT_EQ(probe.state->MusicTable[static_cast<size_t>(row)].Size,
              test::SoundInfoFixture::kUntouched);
  }
}

TEST(SoundInfoStop, ShutdownEndsBlockedProbersOfEverySearch) {
  BlockedProbers blocked;
  ASSERT_TRUE(blocked.AllWaiting());
  test::SoundInfoFixture& probe = blocked.probe;
  // A second search started over the first without stopping it: both sets
  // wait in their requests when the program ends.
  probe.threads->StartSoundInfo();
  ASSERT_TRUE(test::WaitFor([&] { return blocked.server->Waiting() == 10; }, 20s));

  EXPECT_TRUE(probe.threads->Shutdown(std::chrono::seconds(5)));
  EXPECT_EQ(blocked.server->Waiting(), 10);  // answered by nobody: the probers gave up
  EXPECT_TRUE(probe.ThreadsEnded());
}

}  // namespace
}  // namespace kalvora
