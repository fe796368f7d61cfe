#include "tests/support/BackgroundProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "tests/support/Spawn.h"

extern char** environ;

namespace kalvora::test {

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "";
  size_t at = 0;
  while (at <= folders.size()) {
    const size_t end = std::min(folders.find(':', at), folders.size());
    const std::string folder = end > at ? folders.substr(at, end - at) : ".";
    if (access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& args) {
  if (args.empty()) return;
  std::vector<std::string> copy = args;
  std::vector<char*> argv = ArgumentVector(copy);
  SpawnFileActions quiet;
  posix_spawn_file_actions_addopen(quiet.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(quiet.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  startedAt_ = std::chrono::steady_clock::now();
  if (posix_spawnp(&pid_, argv[0], quiet.get(), nullptr, argv.data(), environ) != 0) pid_ = 0;
}

BackgroundProcess::~BackgroundProcess() {
  if (!alive()) return;
  kill(pid_, SIGTERM);
  // A program that handles SIGTERM gets a moment to end on its own; one
  // that hangs does not hold up the end of the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (alive() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!alive()) return;
  kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool BackgroundProcess::alive() {
  if (pid_ <= 0) return false;
  const pid_t ended = waitpid(pid_, nullptr, WNOHANG);
  if (ended == 0 || (ended < 0 && errno == EINTR)) return true;
  pid_ = 0;  // reaped, or not ours to wait for: nothing left to end
  return false;
}

}  // namespace kalvora::test
