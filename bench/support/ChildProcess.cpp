#include "bench/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "bench/support/Clocks.h"

extern char** environ;

namespace kalvora::bench {
namespace {

std::vector<char*> ArgumentVector(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// Owns a posix_spawn_file_actions_t for one spawn.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

CommandRun Run(std::vector<std::string> args, const CommandOptions& options, bool onPath) {
  CommandRun run;
  int out[2];
  if (args.empty() || pipe2(out, O_CLOEXEC) != 0) return run;
  FileActions actions;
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
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return run;
  }
  char buffer[4096];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
    run.output.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - run.startedAt).count();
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

bool LowerPriority(pid_t pid, int nice) {
  // On Linux the nice value belongs to each thread, so every task of the
  // process is set, not only its first.
  std::error_code error;
  bool all = true;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const int tid = std::atoi(task.path().filename().c_str());
    if (tid <= 0 || setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0) all = false;
  }
  return all && !error;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& args) {
  if (args.empty()) return;
  std::vector<std::string> copy = args;
  std::vector<char*> argv = ArgumentVector(copy);
  FileActions quiet;
  posix_spawn_file_actions_addopen(quiet.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(quiet.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid_, argv[0], quiet.get(), nullptr, argv.data(), environ) != 0) pid_ = 0;
}

BackgroundProcess::~BackgroundProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool BackgroundProcess::alive() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  pid_ = 0;  // reaped: nothing left to end
  return false;
}

}  // namespace kalvora::bench
