#pragma once
// The download list as the user made it: every requested track's row, in
// the order asked, and which of them may run. At most `limit` downloads run
// at once; a row asked beyond that waits, and the longest waiting starts as
// a running one ends. Rows stay after their download ends (done or failed)
// until the user takes them away. Keyed by the track's name, as the rows
// and the workers are.
#include <cstdint>
#include <string>
#include <vector>

#include "download/core/DownloadItem.h"

namespace kalvora {

enum class DownloadState { Queued, Running, Paused, Failed, Finished };

struct DownloadRow {
  TDownloadItem item;
  DownloadState state = DownloadState::Queued;
  // Bytes in the file so far and the whole file's (0: not known).
  int64_t bytes = 0;
  int64_t total = 0;
  // Why it failed; Failed rows only.
  std::string failure;

  bool operator==(const DownloadRow&) const = default;
};

// How a download's worker ended, as it tells the list.
struct DownloadOutcome {
  enum class End { Completed, Failed, Stopped };
  End end = End::Stopped;
  std::string failure;  // the short reason of a failure
  // Bytes in the file (the part file of one that did not complete) and the
  // whole file's size when it was announced (0 otherwise).
  int64_t bytes = 0;
  int64_t total = 0;
};

class DownloadQueue {
 public:
  explicit DownloadQueue(int limit) : limit_(limit < 1 ? 1 : limit) {}

  // A new limit takes effect as rows are started: lowering it stops nothing.
  void SetLimit(int limit) { limit_ = limit < 1 ? 1 : limit; }
  int Limit() const { return limit_; }

  enum class Added { New, Again, AlreadyThere };
  // Queues `item`. A paused or failed row of its name is queued again where
  // it stands (Again), to go on from what it has; a queued, running or
  // finished one stays as it is (AlreadyThere).
  Added Add(const TDownloadItem& item);
  // Whether a request for `name` would be taken: no row of the name, or a
  // paused or failed one.
  bool WouldAdd(const std::string& name) const;

  // The queued rows that may start now, longest waiting first, as many as
  // the limit leaves room for; they are Running from here on. The caller
  // starts their workers.
  std::vector<TDownloadItem> TakeDue();

  // A running download's latest figures.
  void Progress(const std::string& name, int64_t bytes, int64_t total);

  // A worker has ended: a completed row is Finished, a failed one Failed;
  // a stopped one goes if a stop was asked for; one that was asked to pause,
  // or was stopped by nobody's request (the program going away), is Paused.
  // Returns whether the row is still there.
  bool Ended(const std::string& name, const DownloadOutcome& outcome);

  // Asks a queued or running row to pause. A queued row is Paused at once;
  // a running one once its worker, which the caller stops keeping what it
  // has, ends. Returns whether a worker is to be stopped.
  bool Pause(const std::string& name);
  // A paused or failed row queued again, behind every row waiting now.
  bool Continue(const std::string& name);
  // Asks a running row's worker to stop for good (its row goes when the
  // worker ends; returns true: the caller stops it), or takes a row that
  // runs nothing out of the list (false).
  bool Stop(const std::string& name);
  // Takes a row that runs nothing out of the list; false for a running one.
  bool Remove(const std::string& name);
  // Takes every finished row out of the list; returns how many went.
  int RemoveFinished();

  // In the order the rows were asked for.
  const std::vector<DownloadRow>& Rows() const { return rows_; }
  const DownloadRow* Find(const std::string& name) const;
  int Running() const { return running_; }
  bool Empty() const { return rows_.empty(); }

  // A list brought back from an earlier run, behind the rows here: every
  // row as it was, but one that was running, which is paused; a name the
  // list holds already is left out.
  void Restore(std::vector<DownloadRow> rows);

 private:
  struct Entry {
    // When it was last queued; the longest waiting has the smallest.
    uint64_t queuedAt = 0;
    // What the end of a running row's worker leads to.
    bool pauseAsked = false;
    bool stopAsked = false;
  };
  int IndexOf(const std::string& name) const;
  void EraseAt(size_t index);

  int limit_;
  int running_ = 0;
  uint64_t nextQueuedAt_ = 0;
  // Side by side: rows_ is what the list shows and saves.
  std::vector<DownloadRow> rows_;
  std::vector<Entry> entries_;
};

}  // namespace kalvora
