/*
 * Starts a program with both of its output streams on one pipe, reads that pipe to its end, then
 * collects the exit status. Reading comes before waitpid because a child that has filled the pipe
 * blocks until someone reads, and would never exit.
 */
#include "tests/support/RunProgram.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace kalvora::test {

ProgramResult runProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) throw std::invalid_argument("runProgram: no program");
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::system_error(errno, std::generic_category(), "pipe");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // The parent's writing end is closed by now; left open, it would keep read() from ever reporting
  // the end. posix_spawnp returns its error number instead of setting errno.
  if (rc != 0) {
    ::close(pipeFds[0]);
    throw std::system_error(rc, std::generic_category(), "posix_spawnp " + argv[0]);
  }

  ProgramResult result;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0) {
      result.output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      // Zero is the end of the output; only an interrupted read is tried again.
      break;
    }
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace kalvora::test
