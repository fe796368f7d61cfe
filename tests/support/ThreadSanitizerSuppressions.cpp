// Linked into the core test programs of a ThreadSanitizer build only.
//
// libpulse makes its static mutexes on first use and publishes them with
// atomics of its own; the library is not instrumented, so ThreadSanitizer
// sees a mutex made on libpulse's thread locked on ours with nothing in
// between and reports the mutex's own memory. The name matches only races
// inside pa_mutex_lock, never the data a lock guards.
// The runtime looks this hook up by name; no header of its declares it.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() { return "race:pa_mutex_lock\n"; }
