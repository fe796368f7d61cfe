/*
 * Moves each download's row through its states and counts the running ones against the limit.
 * TakeDue marks rows Running and hands them to the caller, whose workers report through Progress
 * and finish with Ended, the one place that frees a slot. Pause and Stop only leave a mark on a
 * running row, which Ended then acts on. Rows and their entries are matched by index, so both
 * vectors must grow and shrink together. Nothing here locks, so calls from several threads need
 * outside ordering.
 */
#include "download/core/DownloadQueue.h"

#include <algorithm>
#include <utility>

namespace kalvora {

int DownloadQueue::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].item.Name == name) return static_cast<int>(i);
  }
  return -1;
}

// The pointer goes into rows_: adding or erasing a row can leave it dangling.
const DownloadRow* DownloadQueue::Find(const std::string& name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : &rows_[static_cast<size_t>(i)];
}

void DownloadQueue::EraseAt(size_t index) {
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool DownloadQueue::WouldAdd(const std::string& name) const {
  const DownloadRow* row = Find(name);
  return !row || row->state == DownloadState::Paused || row->state == DownloadState::Failed;
}

DownloadQueue::Added DownloadQueue::Add(const TDownloadItem& item) {
  const int i = IndexOf(item.Name);
  if (i < 0) {
    DownloadRow row;
    row.item = item;
    rows_.push_back(std::move(row));
    entries_.push_back({nextQueuedAt_++, false, false});
    return Added::New;
  }
  DownloadRow& row = rows_[static_cast<size_t>(i)];
  if (row.state != DownloadState::Paused && row.state != DownloadState::Failed)
    return Added::AlreadyThere;
  // The request may come from a newer search: its URL counts.
  row.item = item;
  // Works because the state is still Paused or Failed here; it also clears the old failure, while
  // the byte counts stay.
  Continue(item.Name);
  return Added::Again;
}

std::vector<TDownloadItem> DownloadQueue::TakeDue() {
  std::vector<TDownloadItem> due;
  while (running_ < limit_) {
    // rows_.size() stands for "none found yet".
    size_t next = rows_.size();
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].state == DownloadState::Queued &&
          (next == rows_.size() || entries_[i].queuedAt < entries_[next].queuedAt))
        next = i;
    }
    if (next == rows_.size()) break;
    rows_[next].state = DownloadState::Running;
    // A pause mark outlives the pause itself; left set, it would turn a later failure into Paused.
    entries_[next].pauseAsked = entries_[next].stopAsked = false;
    ++running_;
    due.push_back(rows_[next].item);
  }
  return due;
}

void DownloadQueue::Progress(const std::string& name, int64_t bytes, int64_t total) {
  const int i = IndexOf(name);
  if (i < 0 || rows_[static_cast<size_t>(i)].state != DownloadState::Running) return;
  rows_[static_cast<size_t>(i)].bytes = bytes;
  rows_[static_cast<size_t>(i)].total = total;
}

bool DownloadQueue::Ended(const std::string& name, const DownloadOutcome& outcome) {
  using End = DownloadOutcome::End;
  const int at = IndexOf(name);
  if (at < 0) return false;
  const auto i = static_cast<size_t>(at);
  DownloadRow& row = rows_[i];
  // A second report for the same run must not lower running_ again.
  if (row.state != DownloadState::Running) return true;
  --running_;
  const Entry entry = entries_[i];
  const End end = outcome.end;
  row.bytes = outcome.bytes;
  row.total = outcome.total;
  // Only a worker that really stopped loses its row: one that completed or failed before it
  // noticed the stop keeps it.
  if (end == End::Stopped && entry.stopAsked) {
    EraseAt(i);
    return false;
  }
  if (end == End::Completed) {
    row.state = DownloadState::Finished;
    // With no announced total, 500 of 0 becomes 500 of 500.
    row.total = row.bytes = std::max(row.bytes, row.total);
    row.failure.clear();
  } else if (end == End::Failed && !entry.pauseAsked) {
    row.state = DownloadState::Failed;
    row.failure = outcome.failure;
  } else {
    // A worker stopped from outside that nobody asked to stop (the program
    // going away) keeps its part like a paused one.
    row.state = DownloadState::Paused;
  }
  return true;
}

bool DownloadQueue::Pause(const std::string& name) {
  const int at = IndexOf(name);
  if (at < 0) return false;
  const auto i = static_cast<size_t>(at);
  if (rows_[i].state == DownloadState::Queued) {
    rows_[i].state = DownloadState::Paused;
    return false;
  }
  if (rows_[i].state != DownloadState::Running || entries_[i].stopAsked) return false;
  entries_[i].pauseAsked = true;
  return true;
}

bool DownloadQueue::Continue(const std::string& name) {
  const int at = IndexOf(name);
  if (at < 0) return false;
  const auto i = static_cast<size_t>(at);
  if (rows_[i].state != DownloadState::Paused && rows_[i].state != DownloadState::Failed)
    return false;
  rows_[i].state = DownloadState::Queued;
  rows_[i].failure.clear();
  // Rows A, B, C queued at 0, 1, 2: A, paused and continued, gets 3 and starts after C, though it
  // is still listed first.
  entries_[i].queuedAt = nextQueuedAt_++;
  return true;
}

bool DownloadQueue::Stop(const std::string& name) {
  const int at = IndexOf(name);
  if (at < 0) return false;
  const auto i = static_cast<size_t>(at);
  if (rows_[i].state == DownloadState::Running) {
    entries_[i].stopAsked = true;
    entries_[i].pauseAsked = false;
    return true;
  }
  EraseAt(i);
  return false;
}

bool DownloadQueue::Remove(const std::string& name) {
  const int at = IndexOf(name);
  // Ended must find a running row to free its slot; were the row erased here, running_ would stay
  // one too high.
  if (at < 0 || rows_[static_cast<size_t>(at)].state == DownloadState::Running) return false;
  EraseAt(static_cast<size_t>(at));
  return true;
}

int DownloadQueue::RemoveFinished() {
  int removed = 0;
  // Goes backwards, so that an erase shifts only rows already looked at.
  for (size_t i = rows_.size(); i-- > 0;) {
    if (rows_[i].state == DownloadState::Finished) {
      EraseAt(i);
      ++removed;
    }
  }
  return removed;
}

void DownloadQueue::Restore(std::vector<DownloadRow> rows) {
  for (DownloadRow& row : rows) {
    // Nothing runs for a restored row and running_ does not count it, so it cannot stay Running.
    if (row.state == DownloadState::Running) row.state = DownloadState::Paused;
    if (IndexOf(row.item.Name) >= 0) continue;  // the key stays unique
    rows_.push_back(std::move(row));
    entries_.push_back({nextQueuedAt_++, false, false});
  }
}

}  // namespace kalvora
