/*
 * Spawns a command with its standard output on a pipe, reads that to its end, then waits for the
 * command and fills in its exit status and times. RunCommand and RunSelf differ only in how the
 * program is found and share Run for the rest. LowerPriority stands apart and works on a process
 * that is already running.
 */
#include "bench/support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/Clocks.h"
#include "tests/support/Spawn.h"

extern char** environ;

namespace kalvora::bench {
namespace {

using test::ArgumentVector;
using test::SpawnFileActions;

CommandRun Run(std::vector<std::string> args, const CommandOptions& options, bool onPath) {
  CommandRun run;
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy made by dup2 for its standard
  // output lacks the flag and survives.
  if (args.empty() || pipe2(out, O_CLOEXEC) != 0) return run;
  SpawnFileActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), out[1], STDOUT_FILENO);
  if (!options.inputFile.empty()) {
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, options.inputFile.c_str(),
                                     O_RDONLY, 0);
  }
  if (options.quietErrors) {
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> argv = ArgumentVector(args);
  pid_t pid = 0;
  run.startedAt = std::chrono::steady_clock::now();
  const int spawned =
      onPath ? posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ)
             : posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
  // While this process held a write end, the read loop below would never see the end of the
  // output.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return run;
  }
  char buffer[4096];
  // Reading comes before waiting: a child that writes more than the pipe holds would block, and a
  // wait placed first would never return.
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
    run.output.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this child, where getrusage would add up all children waited for so
  // far.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - run.startedAt).count();
  // A command that exits with 3 gives 3; one killed by a signal gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.cpuSeconds = CpuSeconds(usage);
  return run;
}

}  // namespace

CommandRun RunCommand(const std::vector<std::string>& args, const CommandOptions& options) {
  return Run(args, options, true);
}

CommandRun RunSelf(const std::vector<std::string>& args) {
  std::vector<std::string> all = {std::filesystem::read_symlink("/proc/self/exe").string()};
  all.insert(all.end(), args.begin(), args.end());
  return Run(std::move(all), {}, false);
}

bool LowerPriority(pid_t pid, int nice) {
  // On Linux the nice value belongs to each thread, so every task of the
  // process is set, not only its first.
  std::error_code error;
  bool all = true;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const int tid = std::atoi(task.path().filename().c_str());
    // An id of 0 would mean the caller itself to setpriority, so a name that gives no positive
    // number counts as a failure.
    if (tid <= 0 || setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0) all = false;
  }
  return all && !error;
}

}  // namespace kalvora::bench
