#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <thread>
#include <vector>

#include "base/WholeFile.h"
#include "tests/support/TempDir.h"
#include "tests/unit/base/SaveFaults.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The stream is a temporary and closes at the end of the statement, so the bytes can be read back
// on return.
void Put(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no set order; sorting makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
  // Drops the file type bits and keeps the permissions with set-user-ID, set-group-ID and sticky.
  return info.st_mode & 07777;
}

TEST(WholeFile, ReadTellsMissingFromUnreadable) {
  TempDir dir;
  // The length is passed because the text holds a NUL, which would otherwise end it after one
  // byte.
  Put(dir / "full", std::string("a\0\r\n\xFF", 5));
  Put(dir / "empty", "");
  fs::create_directory(dir / "folder");
  // Absence is not an error: a missing file, or one below a missing folder, gives Missing with
  // error 0. A folder exists but can't be read as a file, so it reports EISDIR.
  const struct {
    const char* name;
    FileContent::Status status;
    std::string bytes;
    int error;
  } cases[] = {
      {"full", FileContent::Status::Read, std::string("a\0\r\n\xFF", 5), 0},
      {"empty", FileContent::Status::Read, "", 0},
      {"missing", FileContent::Status::Missing, "", 0},
      {"missing/below", FileContent::Status::Missing, "", 0},
      {"folder", FileContent::Status::CannotOpen, "", EISDIR},
  };
  for (const auto& c : cases) {
    const FileContent content = ReadFileContent(dir / c.name);
    EXPECT_EQ(content.status, c.status) << c.name;
    EXPECT_EQ(content.bytes, c.bytes) << c.name;
    EXPECT_EQ(content.error, c.error) << c.name;
  }
  EXPECT_EQ(ReadWholeFile(dir / "full"), std::string("a\0\r\n\xFF", 5));
  EXPECT_EQ(ReadWholeFile(dir / "missing"), std::nullopt);
  EXPECT_THROW(ReadWholeFile(dir / "folder"), std::runtime_error);
}

// Whatever else stands at a file's name is refused, not read: a pipe would
// hold the read until some writer came and went, a device (a link to
// /dev/zero) would never end it, and a huge file would fill the memory.
TEST(WholeFile, ReadRefusesPipesDevicesAndHugeFiles) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir / "device");
  { const std::ofstream huge(dir / "huge", std::ios::binary); }
  // Sparse: no disk is spent on it.
  fs::resize_file(dir / "huge", kMaxWholeFileBytes + 1);
  // Should the pipe be opened waiting for a writer, one comes, writes and
  // goes, so the read returns what it wrote instead of hanging the test.
  std::thread writer([&] {
    // The read's own short look at the pipe lets this open through as well;
    // a write after it is gone fails with EPIPE instead of ending the test.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    const int fd = ::open((dir / "pipe").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)!::write(fd, "junk", 4);
    ::close(fd);
  });
  const FileContent pipe = ReadFileContent(dir / "pipe");
  // Lets the writer go when the read did not open the pipe.
  const int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  ::close(reader);
  EXPECT_EQ(pipe.status, FileContent::Status::CannotOpen);
  EXPECT_EQ(pipe.bytes, "");

  const FileContent device = ReadFileContent(dir / "device");
  EXPECT_EQ(device.status, FileContent::Status::CannotOpen);

  const FileContent huge = ReadFileContent(dir / "huge");
  EXPECT_EQ(huge.status, FileContent::Status::CannotRead);
  EXPECT_EQ(huge.error, EFBIG);
  EXPECT_EQ(huge.bytes.size(), 0u);

  for (const char* name : {"device", "huge"})
    EXPECT_THROW(ReadWholeFile(dir / name), std::runtime_error) << name;
}

TEST(WholeFile, SaveCreatesOrReplacesAndLeavesNothingBeside) {
  TempDir dir;
  const fs::path file = dir / "settings";
  SaveFileAtomically(file, "first\r\n");
  EXPECT_EQ(ReadWholeFile(file), "first\r\n");
  // Goes from short to long to empty, so bytes left from a longer earlier file would show.
  SaveFileAtomically(file, std::string(100000, 'x'));
  EXPECT_EQ(ReadWholeFile(file), std::string(100000, 'x'));
  SaveFileAtomically(file, "");
  EXPECT_EQ(ReadWholeFile(file), "");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"settings"});
}

TEST(WholeFile, SaveKeepsTheEarlierFilesPermissions) {
  TempDir dir;
  const fs::path file = dir / "connection";
  // A usual umask of 022 would turn 0666 into 0644, so this mode shows that the earlier file's
  // bits are set and not just requested at creation.
  for (const mode_t mode : {0600, 0640, 0604, 0666}) {
    Put(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    SaveFileAtomically(file, "new");
    EXPECT_EQ(ModeOf(file), mode) << std::oct << mode;
    EXPECT_EQ(ReadWholeFile(file), "new");
  }
}

TEST(WholeFile, SaveThroughALinkReplacesTheFileItNames) {
  TempDir dir;
  fs::create_directory(dir / "real");
  Put(dir / "real" / "history", "old");
  fs::create_symlink(dir / "real" / "history", dir / "history");
  SaveFileAtomically(dir / "history", "new");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "history")));
  EXPECT_EQ(ReadWholeFile(dir / "real" / "history"), "new");
  // Both folders are listed, since a leftover could lie beside the link or beside the real file.
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"history", "real"}));
  EXPECT_EQ(NamesIn(dir / "real"), std::vector<std::string>{"history"});
}

TEST(WholeFile, SaveRefusesAFolderAndAMissingFolder) {
  TempDir dir;
  fs::create_directory(dir / "settings");
  Put(dir / "settings" / "inside", "kept");
  EXPECT_THROW(SaveFileAtomically(dir / "settings", "new"), std::runtime_error);
  EXPECT_EQ(ReadWholeFile(dir / "settings" / "inside"), "kept");
  EXPECT_THROW(SaveFileAtomically(dir / "gone" / "settings", "new"), std::runtime_error);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"settings"});
}

TEST(WholeFile, FailedSaveLeavesTheEarlierFileWhole) {
  TempDir dir;
  const fs::path file = dir / "history";
  test::ExpectFailedSavesLeaveTheFile(file, "earlier\r\ncontent\r\n",
                                      [&] { SaveFileAtomically(file, std::string(4096, 'n')); });
}

}  // namespace
}  // namespace kalvora
