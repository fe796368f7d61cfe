#include "bench/start/FirstFrameWatch.h"

#include <poll.h>
#include <xcb/damage.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kalvora::bench {
namespace {

// What xcb hands over (events, replies, errors) is the caller's to free().
struct FreeWithFree {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeWithFree>;

}  // namespace

FirstFrameWatch::FirstFrameWatch() {
  int screenNumber = 0;
  connection_.reset(xcb_connect(nullptr, &screenNumber));
  xcb_connection_t* c = connection_.get();
  if (xcb_connection_has_error(c)) throw std::runtime_error("no X display to watch");
  xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && screen.rem > 0; ++i) xcb_screen_next(&screen);
  root_ = screen.data->root;

  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
  // The protocol wants the version asked before the extension is used.
  const Owned<xcb_damage_query_version_reply_t> version{xcb_damage_query_version_reply(
      c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr)};
  if (!damage || !damage->present || !version)
    throw std::runtime_error("the X server has no damage extension");
  damageNotify_ = static_cast<uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);

  static constexpr char kPidName[] = "_NET_WM_PID";
  const Owned<xcb_intern_atom_reply_t> atom{
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kPidName - 1, kPidName), nullptr)};
  if (!atom) throw std::runtime_error("the X server gave no _NET_WM_PID atom");
  pidAtom_ = atom->atom;

  // Top-level windows are the root's children (a window manager reparents
  // them only after they are made), so their making is told here.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
  Forget();
}

void FirstFrameWatch::Forget() {
  xcb_connection_t* c = connection_.get();
  // A round trip: everything told before it is in the queue once it is back.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  while (Owned<xcb_generic_event_t>{xcb_poll_for_event(c)}) {
  }
}

void FirstFrameWatch::Watch(xcb_window_t window) {
  xcb_connection_t* c = connection_.get();
  // Told once, when nothing drawn becomes something drawn; the server frees
  // it with the window. One already gone only earns an error event.
  xcb_damage_create(c, xcb_generate_id(c), window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
  xcb_flush(c);
}

pid_t FirstFrameWatch::PidOf(xcb_window_t window) {
  xcb_connection_t* c = connection_.get();
  xcb_generic_error_t* error = nullptr;
  const Owned<xcb_get_property_reply_t> reply{xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), &error)};
  std::free(error);
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return 0;
  uint32_t pid = 0;
  std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
  return static_cast<pid_t>(pid);
}

bool FirstFrameWatch::IsFirstFrame(const xcb_generic_event_t& event, pid_t pid, int width,
                                   int height) {
  const uint8_t type = event.response_type & 0x7f;
  if (type == XCB_CREATE_NOTIFY) {
    const auto* made = reinterpret_cast<const xcb_create_notify_event_t*>(&event);
    if (made->parent == root_) Watch(made->window);
    return false;
  }
  if (type != damageNotify_) return false;
  const auto* drawn = reinterpret_cast<const xcb_damage_notify_event_t*>(&event);
  if (PidOf(drawn->drawable) != pid) return false;
  if (drawn->geometry.width == width && drawn->geometry.height == height) return true;
  otherSizes_ += (otherSizes_.empty() ? "" : " ") + std::to_string(drawn->geometry.width) + "x" +
                 std::to_string(drawn->geometry.height);
  return false;
}

std::optional<std::chrono::steady_clock::time_point> FirstFrameWatch::FirstFrame(
    test::BackgroundProcess& program, int width, int height, std::chrono::milliseconds limit) {
  using namespace std::chrono;
  xcb_connection_t* c = connection_.get();
  const pid_t pid = program.pid();
  const auto deadline = program.startedAt() + limit;
  pollfd ready{xcb_get_file_descriptor(c), POLLIN, 0};
  otherSizes_.clear();
  for (;;) {
    while (const Owned<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
      // Read as soon as the server sent it: nothing else keeps this process
      // busy while it waits.
      const auto at = steady_clock::now();
      if (IsFirstFrame(*event, pid, width, height)) return at;
    }
    if (xcb_connection_has_error(c) || !program.alive()) return std::nullopt;
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Woken at least now and then to see whether the program has ended.
    poll(&ready, 1, static_cast<int>(std::min<milliseconds::rep>(left.count(), 50)));
  }
}

}  // namespace kalvora::bench
