#include "tests/unit/base/SaveFaults.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "base/WholeFile.h"

namespace kalvora::test {
namespace {

constexpr uid_t kNobody = 65534;

enum ChildEnd { kReturned = 0, kThrew = 1, kSetUpFailed = 2, kOtherException = 3 };

// Everything the child does ends here; no destructor or exit handler of
// the parent's copy runs in it.
[[noreturn]] void EndChild(int pipe, ChildEnd end, std::string_view message) {
  while (!message.empty()) {
    const ssize_t written = ::write(pipe, message.data(), message.size());
    if (written <= 0) break;
    message.remove_prefix(static_cast<size_t>(written));
  }
  ::_exit(end);
}

bool SetUpFault(SaveFault fault) {
  switch (fault) {
    case SaveFault::FileSizeLimit: {
      // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(kSaveSizeLimit), static_cast<rlim_t>(kSaveSizeLimit)};
      return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    case SaveFault::ReadOnlyFolder:
    case SaveFault::ReadOnlyFile:
      // The parent took the write right away; the superuser writes all the
      // same, so the child gives up those rights.
      if (::geteuid() != 0) return true;
      return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
  }
  return false;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<size_t>(got));
  }
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

void PutFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  // Readable and writable for the unprivileged child too: only the fault
  // may stop it.
  std::filesystem::permissions(
      file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::group_write |
                std::filesystem::perms::others_read | std::filesystem::perms::others_write);
}

const char* NameOf(SaveFault fault) {
  switch (fault) {
    case SaveFault::FileSizeLimit:
      return "file size limit";
    case SaveFault::ReadOnlyFolder:
      return "read-only folder";
    case SaveFault::ReadOnlyFile:
      return "read-only file";
  }
  return "?";
}

// Sets the modes a fault needs and puts the earlier ones back when it goes.
class FaultModes {
 public:
  FaultModes(SaveFault fault, const std::filesystem::path& file)
      : file_(file), folder_(file.parent_path()) {
    if (::stat(file_.c_str(), &fileStat_) != 0 || ::stat(folder_.c_str(), &folderStat_) != 0) {
      throw std::runtime_error("no file " + file_.string());
    }
    if (fault == SaveFault::ReadOnlyFolder) ::chmod(folder_.c_str(), 0555);
    if (fault == SaveFault::ReadOnlyFile) {
      ::chmod(folder_.c_str(), 0777);
      ::chmod(file_.c_str(), 0444);
    }
  }
  ~FaultModes() {
    ::chmod(folder_.c_str(), folderStat_.st_mode & 07777);
    ::chmod(file_.c_str(), fileStat_.st_mode & 07777);
  }
  FaultModes(const FaultModes&) = delete;
  FaultModes& operator=(const FaultModes&) = delete;

 private:
  std::filesystem::path file_;
  std::filesystem::path folder_;
  struct stat fileStat_ {};
  struct stat folderStat_ {};
};

const char* ReasonOf(SaveFault fault) {
  return std::strerror(fault == SaveFault::FileSizeLimit ? EFBIG : EACCES);
}

}  // namespace

SaveRun RunSaveUnder(SaveFault fault, const std::filesystem::path& file,
                     const std::function<void()>& save) {
  const FaultModes modes(fault, file);

  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    if (!SetUpFault(fault)) EndChild(pipe[1], kSetUpFailed, std::strerror(errno));
    try {
      save();
    } catch (const std::runtime_error& error) {
      EndChild(pipe[1], kThrew, error.what());
    } catch (...) {
      EndChild(pipe[1], kOtherException, "");
    }
    EndChild(pipe[1], kReturned, "");
  }
  ::close(pipe[1]);
  SaveRun run;
  run.message = ReadAll(pipe[0]);
  ::close(pipe[0]);
  int status = 0;
  const pid_t waited = child > 0 ? ::waitpid(child, &status, 0) : -1;

  if (waited != child || !WIFEXITED(status)) {
    ADD_FAILURE() << NameOf(fault) << ": the child did not end normally";
  } else if (WEXITSTATUS(status) == kThrew) {
    run.threw = true;
  } else if (WEXITSTATUS(status) != kReturned) {
    ADD_FAILURE() << NameOf(fault) << ": child ended with " << WEXITSTATUS(status) << " "
                  << run.message;
  }
  return run;
}

void ExpectFailedSavesLeaveTheFile(const std::filesystem::path& file, std::string_view before,
                                   const std::function<void()>& save) {
  const std::filesystem::path folder = file.parent_path();
  const std::vector<std::string> onlyTheFile{file.filename().string()};
  for (const SaveFault fault :
       {SaveFault::FileSizeLimit, SaveFault::ReadOnlyFolder, SaveFault::ReadOnlyFile}) {
    PutFile(file, before);
    const SaveRun run = RunSaveUnder(fault, file, save);
    EXPECT_TRUE(run.threw) << NameOf(fault);
    EXPECT_NE(run.message.find(ReasonOf(fault)), std::string::npos)
        << NameOf(fault) << ": " << run.message;
    EXPECT_EQ(ReadWholeFile(file), before) << NameOf(fault);
    EXPECT_EQ(NamesIn(folder), onlyTheFile) << NameOf(fault);
  }
  PutFile(file, before);
  save();
  const auto after = ReadWholeFile(file);
  ASSERT_TRUE(after);
  EXPECT_NE(*after, before);
  EXPECT_GT(static_cast<off_t>(after->size()), kSaveSizeLimit);
  EXPECT_EQ(NamesIn(folder), onlyTheFile);
}

}  // namespace kalvora::test
