#pragma once
// libpulse's functions, from the library opened when a sound output is
// first opened instead of at the program's start (see
// base/SharedLibrary.h).
#include <pulse/context.h>
#include <pulse/mainloop-api.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

namespace kalvora {

// Each entry is the libpulse function of that name with "pa_" before it.
// clang-format off
#define KALVORA_PULSE_FUNCTIONS(X) \
  X(bytes_to_usec) X(usec_to_bytes) X(frame_size) X(sample_spec_valid) X(rtclock_now) \
  X(threaded_mainloop_new) X(threaded_mainloop_free) X(threaded_mainloop_start) \
  X(threaded_mainloop_stop) X(threaded_mainloop_lock) X(threaded_mainloop_unlock) \
  X(threaded_mainloop_wait) X(threaded_mainloop_signal) X(threaded_mainloop_get_api) \
  X(mainloop_api_once) X(proplist_new) X(proplist_free) X(proplist_sets) \
  X(context_new_with_proplist) X(context_connect) X(context_disconnect) X(context_unref) \
  X(context_get_state) X(context_set_state_callback) X(context_rttime_new) \
  X(operation_get_state) X(operation_cancel) X(operation_unref) X(operation_set_state_callback) \
  X(stream_new_with_proplist) X(stream_connect_playback) X(stream_disconnect) X(stream_unref) \
  X(stream_get_state) X(stream_set_state_callback) X(stream_set_write_callback) \
  X(stream_begin_write) X(stream_cancel_write) X(stream_write) X(stream_writable_size) \
  X(stream_cork) X(stream_flush) X(stream_update_timing_info) X(stream_get_timing_info) \
  X(stream_get_latency) X(stream_get_buffer_attr)
// clang-format on

struct PulseLibrary {
// `name` stands for the member's name, not a value: no parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KALVORA_PULSE_ENTRY(name) decltype(&::pa_##name) name;
  KALVORA_PULSE_FUNCTIONS(KALVORA_PULSE_ENTRY)
#undef KALVORA_PULSE_ENTRY
};

// The functions, the library opened on the first call from whichever
// thread; null when the system has no usable libpulse, which is then
// never asked again.
const PulseLibrary* Pulse();

}  // namespace kalvora
