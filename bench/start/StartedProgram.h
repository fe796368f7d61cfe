#pragma once
// A program started for one measurement, without a shell and with its
// output thrown away, ended when this goes: SIGTERM, SIGKILL when it
// outlives a short wait, then reaped, so no measured program outlives its
// round.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kalvora::bench {

class StartedProgram {
 public:
  // args[0] is a path; the environment is this process's.
  explicit StartedProgram(std::vector<std::string> args);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // 0 when it could not be started.
  pid_t pid() const { return pid_; }
  // Taken just before the start.
  std::chrono::steady_clock::time_point startedAt() const { return startedAt_; }
  // Whether it is still running; one that has ended is reaped here.
  bool running();

 private:
  pid_t pid_ = 0;
  std::chrono::steady_clock::time_point startedAt_{};
};

}  // namespace kalvora::bench
