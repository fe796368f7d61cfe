/*
 * Starts a program with its output discarded and tracks it through pid_, where 0 means there is no
 * child to wait for. running() both asks and reaps, and the destructor polls it between the polite
 * signal and the forced one.
 */
#include "bench/start/StartedProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "tests/support/Spawn.h"

extern char** environ;

namespace kalvora::bench {

StartedProgram::StartedProgram(std::vector<std::string> args) {
  if (args.empty()) return;
  std::vector<char*> argv = test::ArgumentVector(args);
  test::SpawnFileActions quiet;
  posix_spawn_file_actions_addopen(quiet.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(quiet.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  startedAt_ = std::chrono::steady_clock::now();
  // posix_spawn returns its error instead of setting errno, and may leave pid_ undefined on
  // failure, so it is put back to 0.
  if (posix_spawn(&pid_, argv[0], quiet.get(), nullptr, argv.data(), environ) != 0) pid_ = 0;
}

StartedProgram::~StartedProgram() {
  if (!running()) return;
  kill(pid_, SIGTERM);
  // A program that handles SIGTERM gets a moment to end on its own.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!running()) return;
  kill(pid_, SIGKILL);
  // SIGKILL cannot be handled, so a blocking wait is enough here; it is repeated only when a
  // signal interrupts it.
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool StartedProgram::running() {
  if (pid_ <= 0) return false;
  const pid_t ended = waitpid(pid_, nullptr, WNOHANG);
  if (ended == 0 || (ended < 0 && errno == EINTR)) return true;
  pid_ = 0;  // reaped, or not ours to wait for: nothing left to end
  return false;
}

}  // namespace kalvora::bench
