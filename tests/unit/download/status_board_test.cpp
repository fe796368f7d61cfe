#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/UiDispatcher.h"
#include "download/core/DownloadSink.h"
#include "download/core/StatusBoard.h"
#include "net/CookieStore.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;
using Clock = StatusBoard::Clock;

// Worker identities: only their addresses count.
const char kWorkers[3] = {};
const void* const kFirst = &kWorkers[0];
const void* const kSecond = &kWorkers[1];
const void* const kThird = &kWorkers[2];

std::vector<std::pair<std::string, std::string>> Texts(const std::vector<StatusBoard::Status>& s) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& status : s) out.emplace_back(status.row, status.text);
  return out;
}

TEST(StatusBoard, OneHandOverCarriesEveryWorkersLatestText) {
  StatusBoard board(250ms);
  const Clock::time_point t0 = Clock::now();
  EXPECT_EQ(board.Put(kFirst, "a", "1%", t0), 0ms);
  // A hand-over is arranged already: nobody else arranges another.
  EXPECT_EQ(board.Put(kSecond, "b", "5%", t0), std::nullopt);
  EXPECT_EQ(board.Put(kFirst, "a", "2%", t0 + 10ms), std::nullopt);
  EXPECT_EQ(board.Put(kThird, "c", "9%", t0 + 20ms), std::nullopt);
  board.Drop(kThird);
  EXPECT_EQ(Texts(board.Take(t0 + 30ms)),
            (std::vector<std::pair<std::string, std::string>>{{"a", "2%"}, {"b", "5%"}}));
  EXPECT_TRUE(board.Take(t0 + 40ms).empty());
}

TEST(StatusBoard, HandOversAreAtLeastAnIntervalApart) {
  const struct {
    std::chrono::milliseconds sinceTake, delay;
  } cases[] = {{0ms, 250ms}, {1ms, 249ms}, {100ms, 150ms}, {250ms, 0ms}, {4s, 0ms}};
  for (const auto& c : cases) {
    StatusBoard board(250ms);
    const Clock::time_point taken = Clock::now();
    board.Take(taken);
    EXPECT_EQ(board.Put(kFirst, "a", "x", taken + c.sinceTake), c.delay) << c.sinceTake.count();
  }
  // Not a whole millisecond: the wait is rounded up, never down.
  StatusBoard board(250ms);
  const Clock::time_point taken = Clock::now();
  board.Take(taken);
  EXPECT_EQ(board.Put(kFirst, "a", "x", taken + 100500us), 150ms);
}

TEST(StatusBoard, DroppingAWorkerLeavesTheOthers) {
  StatusBoard board(250ms);
  const Clock::time_point t0 = Clock::now();
  board.Put(kFirst, "a", "1%", t0);
  board.Put(kSecond, "b", "2%", t0);
  board.Drop(kFirst);
  board.Drop(kThird);  // never reported: nothing happens
  EXPECT_EQ(Texts(board.Take(t0)), (std::vector<std::pair<std::string, std::string>>{{"b", "2%"}}));
}

// The list as the host writes into it; the test's thread plays the
// user-interface thread.
class FakeList final : public DownloadSink {
 public:
  std::vector<std::pair<std::string, std::string>> rows;
  int writes = 0;
  int RowCount() const override { return static_cast<int>(rows.size()); }
  std::string RowCaption(int row) const override { return rows.at(static_cast<size_t>(row)).first; }
  void SetRowStatus(int row, const std::string& text) override {
    rows.at(static_cast<size_t>(row)).second = text;
    ++writes;
  }
  void DownloadEnded(const std::string&, const DownloadOutcome&) override {}
  void ShowHide() override {}
  bool OpenAfter() const override { return false; }
  void AskOpen(const std::string&, std::function<void(bool)>) override {}
  void OpenFile(const std::string&) override {}
};

TEST(StatusBoard, HostWritesEveryStatusOfAHandOverIntoItsRow) {
  QueueUiDispatcher ui;
  CookieStore cookies;
  FakeList list;
  list.rows = {{"a", "Подготовка..."}, {"b", "Подготовка..."}, {"c", "Подготовка..."}};
  auto host = std::make_shared<DownloadHost>(ui, &list, &cookies);

  host->ShowStatus(kFirst, "a", "1%");
  host->ShowStatus(kSecond, "b", "5%");
  host->ShowStatus(kFirst, "a", "3%");
  host->ShowStatus(kThird, "gone", "7%");  // its row has been removed
  // Nothing is written from the workers' side, and one hand-over carries all.
  EXPECT_EQ(list.writes, 0);
  ASSERT_TRUE(ui.RunUntil([&] { return list.writes > 0; }, 5000));
  EXPECT_EQ(list.writes, 2);
  EXPECT_EQ(list.rows, (std::vector<std::pair<std::string, std::string>>{
                           {"a", "3%"}, {"b", "5%"}, {"c", "Подготовка..."}}));

  // A status dropped before the next hand-over is not written.
  host->ShowStatus(kSecond, "b", "6%");
  host->ShowStatus(kThird, "c", "8%");
  host->DropStatus(kSecond);
  ASSERT_TRUE(ui.RunUntil([&] { return list.writes > 2; }, 5000));
  EXPECT_EQ(list.writes, 3);
  EXPECT_EQ(list.rows[1].second, "5%");
  EXPECT_EQ(list.rows[2].second, "8%");

  // Once the window side is cut off, a hand-over on its way writes nothing,
  // and nothing more is arranged.
  host->ShowStatus(kFirst, "a", "4%");
  host->Detach();
  host->ShowStatus(kFirst, "a", "5%");
  // The hand-over is due an interval after the last one.
  ui.RunUntil([] { return false; }, 2 * static_cast<int>(DownloadHost::kStatusRefreshMs));
  EXPECT_EQ(list.writes, 3);
  EXPECT_EQ(list.rows[0].second, "3%");
}

TEST(StatusBoard, AHandOverThatOutlivesItsHostDoesNothing) {
  QueueUiDispatcher ui;
  CookieStore cookies;
  FakeList list;
  list.rows = {{"a", ""}};
  auto host = std::make_shared<DownloadHost>(ui, &list, &cookies);
  host->ShowStatus(kFirst, "a", "1%");
  host.reset();
  // The first hand-over is due at once.
  EXPECT_EQ(ui.RunPending(), 1);
  EXPECT_EQ(list.writes, 0);
}

}  // namespace
}  // namespace kalvora
