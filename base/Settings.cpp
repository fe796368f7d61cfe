/*
 * Holds the current settings and tells subscribed observers when they change. An Entry is shared
 * by the observer list and its Subscription, while the Subscription holds the list itself only
 * weakly and so can outlive the settings. Set stores the new values first, then walks a copy of
 * the list.
 */
#include "base/Settings.h"

#include <algorithm>

namespace kalvora {

struct LiveSettings::Subscription::Entry {
  LiveSettings::Observer observer;
  bool active = true;
};

struct LiveSettings::Subscription::Observers {
  std::vector<std::shared_ptr<Entry>> entries;
};

LiveSettings::Subscription::Subscription(Subscription&& other) noexcept
    : observers_(std::move(other.observers_)), entry_(std::move(other.entry_)) {}

LiveSettings::Subscription& LiveSettings::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // Leaves the old subscription first, or its observer would stay in the list with nothing left
    // to remove it.
    Reset();
    observers_ = std::move(other.observers_);
    entry_ = std::move(other.entry_);
  }
  return *this;
}

void LiveSettings::Subscription::Reset() {
  if (!entry_) return;
  // A notification under way holds its own list; the flag keeps it from
  // calling an observer that has just left.
  entry_->active = false;
  // Fails once the settings are gone; there is then no list to leave.
  if (const auto observers = observers_.lock()) {
    auto& entries = observers->entries;
    entries.erase(std::remove(entries.begin(), entries.end(), entry_), entries.end());
  }
  entry_.reset();
  observers_.reset();
}

LiveSettings::LiveSettings() : observers_(std::make_shared<Subscription::Observers>()) {}

LiveSettings::~LiveSettings() = default;

void LiveSettings::Set(const SettingsValues& values) {
  if (values == values_) return;
  values_ = values;
  // Observers may subscribe or leave while they are told.
  const std::vector<std::shared_ptr<Subscription::Entry>> entries = observers_->entries;
  for (const auto& entry : entries) {
    // A Set made inside an observer finishes its own round first; this round then goes on with the
    // newer values.
    if (entry->active) entry->observer(values_);
  }
}

LiveSettings::Subscription LiveSettings::Subscribe(Observer observer) {
  auto entry = std::make_shared<Subscription::Entry>();
  entry->observer = std::move(observer);
  observers_->entries.push_back(entry);
  return Subscription(observers_, std::move(entry));
}

}  // namespace kalvora
