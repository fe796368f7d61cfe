/*
 * Drives the download queue by hand, with no threads or network: the tests themselves play the
 * workers. Add puts rows in, TakeDue hands out the tracks that may start now and marks them
 * running, and Progress and Ended report back for a worker. Rows are found by name. A running row
 * holds its slot until Ended is called, whatever Pause or Stop has asked meanwhile, and that
 * request then decides what becomes of the row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download/core/DownloadQueue.h"

namespace kalvora {
namespace {

DownloadOutcome Completed(int64_t bytes = 1000) {
  return {DownloadOutcome::End::Completed, {}, bytes, bytes};
}
DownloadOutcome Failed(const std::string& why = "связь прервана") {
  return {DownloadOutcome::End::Failed, why, 400, 1000};
}
DownloadOutcome Stopped() { return {DownloadOutcome::End::Stopped, {}, 400, 1000}; }

TDownloadItem Track(const std::string& name) {
  return {"http://h/" + name + ".mp3", name, "/m/" + name + ".mp3"};
}

std::vector<std::string> Names(const std::vector<TDownloadItem>& items) {
  std::vector<std::string> names;
  for (const TDownloadItem& item : items) names.push_back(item.Name);
  return names;
}

// A missing row fails the test here; the Queued returned then only avoids reading through null, so
// the remaining checks still run.
DownloadState StateOf(const DownloadQueue& queue, const std::string& name) {
  const DownloadRow* row = queue.Find(name);
  EXPECT_NE(row, nullptr) << name;
  return row ? row->state : DownloadState::Queued;
}

TEST(DownloadQueue, RunsNoMoreThanTheLimitAndStartsTheRestInTheOrderAsked) {
  DownloadQueue queue(3);
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) queue.Add(Track(name));
  EXPECT_EQ(Names(queue.TakeDue()), (std::vector<std::string>{"a", "b", "c"}));
  // TakeDue counts the tracks it handed out as running at once, so a second call with the limit
  // full gives nothing.
  EXPECT_TRUE(queue.TakeDue().empty());
  EXPECT_EQ(queue.Running(), 3);
  EXPECT_EQ(StateOf(queue, "d"), DownloadState::Queued);

  queue.Ended("b", Completed());
  EXPECT_EQ(Names(queue.TakeDue()), (std::vector<std::string>{"d"}));
  // A failure frees its slot as a completion does: with only d left running, two of three slots
  // are free, and e and f start.
  queue.Ended("a", Failed("связь прервана"));
  queue.Ended("c", Completed());
  EXPECT_EQ(Names(queue.TakeDue()), (std::vector<std::string>{"e", "f"}));
  EXPECT_EQ(queue.Running(), 3);

  // Done and failed rows stay, in the order they were asked.
  ASSERT_EQ(queue.Rows().size(), 6u);
  EXPECT_EQ(queue.Rows()[0].state, DownloadState::Failed);
  EXPECT_EQ(queue.Rows()[0].failure, "связь прервана");
  EXPECT_EQ(queue.Rows()[1].state, DownloadState::Finished);
}

TEST(DownloadQueue, ALimitChangedLaterCountsFromTheNextStart) {
  DownloadQueue queue(2);
  for (const char* name : {"a", "b", "c", "d"}) queue.Add(Track(name));
  EXPECT_EQ(queue.TakeDue().size(), 2u);
  // Lowering the limit stops no running download: of two, one ends and the other fills the limit
  // of 1. Raised to 3, the limit leaves 3 - 1 = 2 free slots, for c and d.
  queue.SetLimit(1);
  queue.Ended("a", Completed());
  EXPECT_TRUE(queue.TakeDue().empty());  // one still runs
  queue.SetLimit(3);
  EXPECT_EQ(Names(queue.TakeDue()), (std::vector<std::string>{"c", "d"}));
  // A limit of zero is raised to 1, so the queue can still start something.
  queue.SetLimit(0);
  EXPECT_EQ(queue.Limit(), 1);
}

TEST(DownloadQueue, ARequestAgainGoesOnWithAPausedOrFailedRowAndLeavesTheOthers) {
  DownloadQueue queue(1);
  EXPECT_EQ(queue.Add(Track("run")), DownloadQueue::Added::New);
  queue.Add(Track("wait"));
  queue.Add(Track("done"));
  queue.Add(Track("bad"));
  queue.TakeDue();
  EXPECT_EQ(queue.Add(Track("run")), DownloadQueue::Added::AlreadyThere);
  EXPECT_EQ(queue.Add(Track("wait")), DownloadQueue::Added::AlreadyThere);
  queue.Ended("run", Completed());
  queue.TakeDue();  // wait
  queue.Ended("wait", Failed("HTTP 500"));
  EXPECT_EQ(queue.Add(Track("run")), DownloadQueue::Added::AlreadyThere);
  EXPECT_FALSE(queue.WouldAdd("run"));
  EXPECT_TRUE(queue.WouldAdd("wait"));
  EXPECT_TRUE(queue.WouldAdd("new"));

  // The name ties a request to its row: asking again with another address replaces the old address
  // and clears the failure.
  TDownloadItem newer = Track("wait");
  newer.Url = "http://h/newer.mp3";
  EXPECT_EQ(queue.Add(newer), DownloadQueue::Added::Again);
  EXPECT_EQ(queue.Find("wait")->item.Url, "http://h/newer.mp3");
  EXPECT_TRUE(queue.Find("wait")->failure.empty());
  // Asked again, it waits behind those asked before.
  EXPECT_EQ(Names(queue.TakeDue()), (std::vector<std::string>{"done"}));
  EXPECT_EQ(queue.Rows()[1].item.Name, "wait");  // in its place in the list
}

TEST(DownloadQueue, PauseKeepsTheRowAndContinueQueuesItBehindTheWaitingOnes) {
  DownloadQueue queue(1);
  for (const char* name : {"a", "b", "c"}) queue.Add(Track(name));
  queue.TakeDue();
  queue.Progress("a", 400, 1000);

  EXPECT_FALSE(queue.Pause("b"));  // nothing to stop: paused at once
  EXPECT_EQ(StateOf(queue, "b"), DownloadState::Paused);
  // Pause and Stop return true when a worker has to be told to stop. False covers both a row
  // settled at once and a request that changes nothing.
  EXPECT_TRUE(queue.Pause("a"));  // its worker is to stop
  EXPECT_EQ(StateOf(queue, "a"), DownloadState::Running);
  EXPECT_TRUE(queue.TakeDue().empty());  // the slot is free only once it ended

  // The worker ends as a stop does, or as a failure when it was cut.
  EXPECT_TRUE(queue.Ended("a", Failed("связь прервана")));
  EXPECT_EQ(StateOf(queue, "a"), DownloadState::Paused);
  EXPECT_EQ(queue.Find("a")->bytes, 400);
  EXPECT_TRUE(queue.Find("a")->failure.empty());
  EXPECT_EQ(Names(queue.TakeDue()), (std::vector<std::string>{"c"}));

  // Continue puts a row behind those already waiting, so a, continued before b, starts first when
  // c ends.
  EXPECT_TRUE(queue.Continue("a"));
  EXPECT_TRUE(queue.Continue("b"));
  EXPECT_FALSE(queue.Continue("c"));  // running
  queue.Ended("c", Completed());
  EXPECT_EQ(Names(queue.TakeDue()), (std::vector<std::string>{"a"}));
  EXPECT_FALSE(queue.Pause("c"));  // finished
  EXPECT_FALSE(queue.Continue("c"));
}

TEST(DownloadQueue, StopTakesTheRowAwayOnceItsWorkerEnds) {
  DownloadQueue queue(1);
  queue.Add(Track("a"));
  queue.Add(Track("b"));
  queue.TakeDue();
  EXPECT_TRUE(queue.Stop("a"));
  EXPECT_FALSE(queue.Remove("a"));  // still running
  EXPECT_NE(queue.Find("a"), nullptr);
  // Ended returns true while the row stays in the list, and false when the row is gone or was not
  // there.
  EXPECT_FALSE(queue.Ended("a", Stopped()));
  EXPECT_EQ(queue.Find("a"), nullptr);
  // A waiting row has no worker: it goes at once.
  EXPECT_FALSE(queue.Stop("b"));
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Running(), 0);

  // A stop asked after a pause wins; one asked before a pause is not undone.
  queue.Add(Track("c"));
  queue.TakeDue();
  queue.Pause("c");
  queue.Stop("c");
  // The refused pause leaves the stop in force, so Ended takes the row away instead of keeping it
  // paused.
  EXPECT_FALSE(queue.Pause("c"));
  EXPECT_FALSE(queue.Ended("c", Stopped()));
}

TEST(DownloadQueue, AWorkerEndedByNobodysRequestKeepsItsRowPaused) {
  // The program going away stops every worker.
  DownloadQueue queue(2);
  queue.Add(Track("a"));
  queue.TakeDue();
  // Neither a pause nor a stop was asked for this row, so it is kept as paused and can be
  // continued later.
  EXPECT_TRUE(queue.Ended("a", Stopped()));
  EXPECT_EQ(StateOf(queue, "a"), DownloadState::Paused);
  EXPECT_FALSE(queue.Ended("unknown", Completed()));
}

TEST(DownloadQueue, FinishedRowsGoTogetherAndOthersOneByOne) {
  DownloadQueue queue(3);
  for (const char* name : {"a", "b", "c", "d"}) queue.Add(Track(name));
  // The limit of 3 takes a, b and c, while d waits. Once a and c have ended, RemoveFinished takes
  // those two and leaves b running and d queued.
  queue.TakeDue();
  queue.Progress("a", 900, 1000);
  queue.Ended("a", Completed());
  queue.Ended("c", Completed());
  EXPECT_EQ(queue.Find("a")->bytes, 1000);
  EXPECT_EQ(queue.RemoveFinished(), 2);
  EXPECT_EQ(queue.Rows().size(), 2u);
  EXPECT_FALSE(queue.Remove("b"));  // running
  EXPECT_TRUE(queue.Remove("d"));
  EXPECT_EQ(queue.RemoveFinished(), 0);
}

TEST(DownloadQueue, ARestoredListRunsNothingAndComesBackPaused) {
  DownloadQueue queue(3);
  std::vector<DownloadRow> rows(4);
  rows[0].item = Track("was running");
  rows[0].state = DownloadState::Running;
  rows[0].bytes = 10;
  rows[1].item = Track("queued");
  rows[2].item = Track("queued");  // a second row of a name is dropped
  rows[2].state = DownloadState::Finished;
  rows[3].item = Track("done");
  rows[3].state = DownloadState::Finished;
  queue.Restore(rows);
  ASSERT_EQ(queue.Rows().size(), 3u);
  EXPECT_EQ(StateOf(queue, "was running"), DownloadState::Paused);
  EXPECT_EQ(StateOf(queue, "queued"), DownloadState::Queued);
  EXPECT_EQ(queue.Running(), 0);
  // All three slots are free, yet only the queued row starts: a paused one waits for Continue.
  EXPECT_EQ(Names(queue.TakeDue()), (std::vector<std::string>{"queued"}));
  EXPECT_TRUE(queue.Continue("was running"));
  EXPECT_EQ(Names(queue.TakeDue()), (std::vector<std::string>{"was running"}));
}

}  // namespace
}  // namespace kalvora
