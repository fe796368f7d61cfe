#pragma once
// A program that serves a test or a benchmark while it runs (a display, a
// sound server, a recorder), without a shell: the arguments go to it as
// they are.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kalvora::test {

// Whether an executable `name` is on PATH.
bool OnPath(const std::string& name);

// Started with its output to /dev/null, and ended when this goes: SIGTERM,
// SIGKILL if it outlives a short wait, then reaped, so that nothing started
// for a test or a benchmark outlives it.
class BackgroundProcess {
 public:
  // args[0] looked up on PATH unless it names a path. Descriptors of ours
  // without close-on-exec are inherited, which is how a server is handed a
  // pipe to report on.
  explicit BackgroundProcess(const std::vector<std::string>& args);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Taken just before the start.
  std::chrono::steady_clock::time_point startedAt() const { return startedAt_; }
  // Whether it is still running; one that has ended is reaped here.
  bool alive();

 private:
  pid_t pid_ = 0;
  std::chrono::steady_clock::time_point startedAt_{};
};

}  // namespace kalvora::test
