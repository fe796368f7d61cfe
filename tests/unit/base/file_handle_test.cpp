#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/FileHandle.h"
#include "tests/support/TempDir.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ClosedOnExec(const FileHandle& file) {
  return (::fcntl(file.get(), F_GETFD) & FD_CLOEXEC) != 0;
}

TEST(FileHandle, CloseOfNothingOpenIsNoCallAndNoError) {
  FileHandle empty;
  errno = 0;
  EXPECT_EQ(empty.Close(), 0);
  EXPECT_EQ(errno, 0) << "close was called on no descriptor";

  const TempDir dir;
  FileHandle file = CreateExclusively(dir / "a");
  ASSERT_TRUE(file.valid());
  EXPECT_EQ(file.Close(), 0);
  EXPECT_FALSE(file.valid());
  EXPECT_EQ(file.Close(), 0) << "a second close";
}

TEST(FileHandle, NothingPlantedAtTheNameIsFollowedOrWaitedOn) {
  const TempDir dir;
  std::ofstream(dir / "elsewhere") << "kept";
  fs::create_symlink(dir / "elsewhere", dir / "link");
  fs::create_symlink(dir / "missing", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

  errno = 0;
  EXPECT_FALSE(OpenUnfollowed(dir / "link", O_WRONLY).valid());
  EXPECT_EQ(errno, ELOOP);
  EXPECT_FALSE(OpenUnfollowed(dir / "dangling", O_WRONLY | O_CREAT).valid());
  EXPECT_EQ(errno, ELOOP);
  errno = 0;
  EXPECT_FALSE(CreateExclusively(dir / "link").valid());
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(CreateExclusively(dir / "dangling").valid());
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(fs::exists(dir / "missing")) << "a link's target was made";
  EXPECT_EQ(Contents(dir / "elsewhere"), "kept");

  // A pipe with no writer would hold a blocking open for ever.
  const FileHandle pipe = OpenUnfollowed(dir / "pipe", O_RDONLY);
  EXPECT_TRUE(pipe.valid());

  const FileHandle made = OpenUnfollowed(dir / "new", O_WRONLY | O_CREAT);
  ASSERT_TRUE(made.valid());
  EXPECT_TRUE(ClosedOnExec(made));
  const FileHandle fresh = CreateExclusively(dir / "fresh");
  ASSERT_TRUE(fresh.valid());
  EXPECT_TRUE(ClosedOnExec(fresh));
  EXPECT_FALSE(CreateExclusively(dir / "fresh").valid()) << "made twice";
}

TEST(FileHandle, WriteAllWritesEveryByteOrSaysWhyNot) {
  const TempDir dir;
  const std::string bytes(300 * 1024, 'y');
  {
    const FileHandle file = CreateExclusively(dir / "out");
    ASSERT_TRUE(file.valid());
    EXPECT_EQ(WriteAll(file.get(), bytes), 0);
    EXPECT_EQ(WriteAll(file.get(), ""), 0);
  }
  EXPECT_EQ(Contents(dir / "out"), bytes);
  const FileHandle readOnly = OpenUnfollowed(dir / "out", O_RDONLY);
  EXPECT_EQ(WriteAll(readOnly.get(), "z"), EBADF);
  // A full disk, as /dev/full is.
  const FileHandle full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  if (full.valid()) {
    EXPECT_EQ(WriteAll(full.get(), "z"), ENOSPC);
  }
  EXPECT_EQ(Contents(dir / "out"), bytes);
}

TEST(FileHandle, ReadToEndStopsPastItsBound) {
  const TempDir dir;
  const std::string bytes(200 * 1024, 'x');  // more than one read's block
  std::ofstream(dir / "file", std::ios::binary) << bytes;
  struct Case {
    size_t limit;
    int error;
  };
  for (const Case c : {Case{bytes.size(), 0}, Case{bytes.size() + 1, 0},
                       Case{bytes.size() - 1, EFBIG}, Case{0, EFBIG}}) {
    SCOPED_TRACE(c.limit);
    const FileHandle file = OpenUnfollowed(dir / "file", O_RDONLY);
    ASSERT_TRUE(file.valid());
    std::string read = "kept:";
    EXPECT_EQ(ReadToEnd(file.get(), c.limit, read), c.error);
    if (c.error == 0) {
      EXPECT_EQ(read, "kept:" + bytes);
    }
  }
  const FileHandle folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
  std::string read;
  EXPECT_EQ(ReadToEnd(folder.get(), 10, read), EISDIR);
}

}  // namespace
}  // namespace kalvora
