#pragma once
// The X server seen from outside the programs being measured. Every window
// made on the root window is given a damage object the moment the server
// tells of it, which is long before anything is drawn in it: a window is
// mapped, waits for its Expose, and only then painted. So the first drawing
// into a program's window, whatever way it reaches the server (a shared
// memory image included), is seen with the time the server did it.
#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/BackgroundProcess.h"

namespace kalvora::bench {

class FirstFrameWatch {
 public:
  // Connects to DISPLAY; throws std::runtime_error when that fails or the
  // server has no damage extension.
  FirstFrameWatch();
  FirstFrameWatch(const FirstFrameWatch&) = delete;
  FirstFrameWatch& operator=(const FirstFrameWatch&) = delete;

  // Drops what the server told so far (the windows of programs already
  // ended). Called before the next program starts.
  void Forget();

  // When the server first drew into a window of `program` (known by its
  // _NET_WM_PID) that is `width` x `height`; nothing when the program ends,
  // or `limit` passes from its start, first.
  std::optional<std::chrono::steady_clock::time_point> FirstFrame(test::BackgroundProcess& program,
                                                                  int width, int height,
                                                                  std::chrono::milliseconds limit);
  // After a FirstFrame that found nothing: the sizes of the program's
  // windows drawn into all the same ("734x612 300x110"), to tell a window
  // that changed size from one never drawn.
  const std::string& otherSizes() const { return otherSizes_; }

 private:
  void Watch(xcb_window_t window);
  pid_t PidOf(xcb_window_t window);
  // Takes one event: a new top-level window is watched; true when it is the
  // first drawing of `pid`'s window of that size.
  bool IsFirstFrame(const xcb_generic_event_t& event, pid_t pid, int width, int height);

  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_{nullptr,
                                                                           &xcb_disconnect};
  xcb_window_t root_ = 0;
  xcb_atom_t pidAtom_ = 0;
  uint8_t damageNotify_ = 0;  // the DamageNotify event's code on this server
  std::string otherSizes_;
};

}  // namespace kalvora::bench
