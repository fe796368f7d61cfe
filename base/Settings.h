#pragma once
// The program's settings while it runs: one set of values that every part
// reads and writes, and a way to hear when they change. The settings file
// that keeps them between runs is the application's business.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kalvora {

struct SettingsValues {
  std::string path;  // the music folder; the default depends on the platform
  bool open = true;
  bool length = true;
  bool quest = true;
  bool next = false;
  bool hide = true;
  int range = 0;  // item index of the song-count list, 0..9
  bool errormessages = true;
  bool invert = false;
  int volume = 100;  // percent, 0..100
  int mute = 0;      // the volume from before the last mute, back at unmute
  bool update = true;
  bool tags = true;          // write artist and title into each downloaded file
  bool tray = true;          // an icon in the desktop's tray
  bool closetotray = false;  // closing the window hides it into the tray
  int parallel = 3;          // downloads running at once, 1..10; the rest wait in the queue

  bool operator==(const SettingsValues&) const = default;
};

// The settings in force. The main window owns the one instance; it is used
// on the user-interface thread only. Whoever changes a value changes it
// here, and whoever shows a value elsewhere subscribes to follow it.
class LiveSettings {
 public:
  using Observer = std::function<void(const SettingsValues& now)>;

  // Keeps one observer subscribed for as long as it lives. It may outlive
  // the settings; it then holds nothing.
  class Subscription {
   public:
    Subscription() = default;
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    void Reset();

   private:
    friend class LiveSettings;
    struct Entry;
    struct Observers;
    Subscription(std::weak_ptr<Observers> observers, std::shared_ptr<Entry> entry)
        : observers_(std::move(observers)), entry_(std::move(entry)) {}
    std::weak_ptr<Observers> observers_;
    std::shared_ptr<Entry> entry_;
  };

  LiveSettings();
  ~LiveSettings();
  LiveSettings(const LiveSettings&) = delete;
  LiveSettings& operator=(const LiveSettings&) = delete;

  const SettingsValues& Values() const { return values_; }

  // Replaces every value. Observers are told only when something changed,
  // each with the values as they are when its turn comes: an observer that
  // changes a value itself leaves the later ones nothing stale.
  void Set(const SettingsValues& values);
  // Changes the values through `edit` on a copy, then sets the copy.
  template <typename Edit>
  void Change(Edit&& edit) {
    SettingsValues next = values_;
    edit(next);
    Set(next);
  }

  [[nodiscard]] Subscription Subscribe(Observer observer);

 private:
  SettingsValues values_;
  std::shared_ptr<Subscription::Observers> observers_;
};

}  // namespace kalvora
