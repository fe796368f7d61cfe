#pragma once
// Running other programs from a benchmark, without a shell: a peer command
// whose output and times we want, or this benchmark again in a child
// process (so its figures are not mixed with ours). A server that lives for
// the run is a test::BackgroundProcess.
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

// Gives every thread `pid` has now the nice value `nice`: a server the
// benchmark runs beside the program stands for one on another machine, and
// should take a core only when the program leaves one free. Threads it makes
// later inherit the value from their maker. False when a thread refused.
bool LowerPriority(pid_t pid, int nice);

}  // namespace kalvora::bench
