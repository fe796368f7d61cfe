#pragma once
// Running other programs from a benchmark, without a shell: a peer command
// whose output and times we want, this benchmark again in a child process
// (so its figures are not mixed with ours), or a server that lives for the
// run (a display, a sound server).
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kalvora::bench {

struct CommandRun {
  // Its exit status; -1 when it could not be started or did not exit.
  int exitCode = -1;
  double cpuSeconds = 0;   // user + system time of the command
  double wallSeconds = 0;  // from just before the start to its end
  std::chrono::steady_clock::time_point startedAt{};
  std::string output;  // its standard output
};

struct CommandOptions {
  // A file for its standard input; empty: ours.
  std::string inputFile;
  // Its standard error to /dev/null instead of ours.
  bool quietErrors = false;
};

// Runs `args` (args[0] looked up on PATH) and waits for it.
CommandRun RunCommand(const std::vector<std::string>& args, const CommandOptions& options = {});

// Runs this program again with `args` and waits for it.
CommandRun RunSelf(const std::vector<std::string>& args);

// Whether an executable `name` is on PATH.
bool OnPath(const std::string& name);

// Gives every thread `pid` has now the nice value `nice`: a server the
// benchmark runs beside the program stands for one on another machine, and
// should take a core only when the program leaves one free. Threads it makes
// later inherit the value from their maker. False when a thread refused.
bool LowerPriority(pid_t pid, int nice);

// A process that serves the run: started with its output to /dev/null, and
// ended (SIGTERM, then waited for) when this goes.
class BackgroundProcess {
 public:
  // args[0] looked up on PATH. Descriptors of ours without close-on-exec are
  // inherited, which is how a server is handed a pipe to report on.
  explicit BackgroundProcess(const std::vector<std::string>& args);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Whether it is still running; one that has ended is reaped here.
  bool alive();

 private:
  pid_t pid_ = 0;
};

}  // namespace kalvora::bench
