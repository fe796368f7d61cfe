// The part file a download writes and what failed downloads leave, on a
// disk where anything may already stand at the part file's name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/FileHandle.h"
#include "download/core/LeftDownloads.h"
#include "download/core/PartFile.h"
#include "download/core/ResumeNote.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace kalvora {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// Google Test builds a fresh fixture for each test, so each starts in its own folder. The members
// build on one another in order, part_ from target_ and target_ from folder_; reordering them
// would read members not yet constructed.
class PartFileTest : public ::testing::Test {
 protected:
  test::TempDir folder_{"kalvora-part"};
  const std::string target_ = (folder_ / "Song.mp3").string();
  const std::string part_ = target_ + ".part";
};

TEST_F(PartFileTest, NothingButOurOwnPlainFileIsWritten) {
  const fs::path outside = folder_ / "outside";
  // Each planted thing is refused by both ways in, and the file it leads
  // to keeps its bytes.
  const struct {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"link to a file", [&] { fs::create_symlink(outside, part_); }},
      {"dangling link", [&] { fs::create_symlink(folder_ / "nowhere", part_); }},
      {"hard link", [&] { fs::create_hard_link(outside, part_); }},
      {"folder", [&] { fs::create_directory(part_); }},
      {"pipe", [&] { ASSERT_EQ(::mkfifo(part_.c_str(), 0600), 0); }},
  };
  // Each round needs a free name at part_ and an existing outside file, since a hard link cannot
  // be made to a missing one. The fs::remove at the end takes away the planted thing itself, not
  // what a link points to; without it the next plant would fail on the taken name.
  for (const auto& c : cases) {
    test::WriteFile(outside, "keep me");
    c.plant();
    EXPECT_FALSE(PartFile::Create(target_)) << c.what;
    EXPECT_FALSE(PartFile::Reopen(target_)) << c.what;
    EXPECT_EQ(test::ReadFile(outside), "keep me") << c.what;
    // Opening a dangling link with O_CREAT makes the file it points to, so a new "nowhere" would
    // show that the link was followed even though the call was refused.
    EXPECT_FALSE(fs::exists(folder_ / "nowhere")) << c.what;
    fs::remove(part_);
  }
}

TEST_F(PartFileTest, ANameWithANulIsRefused) {
  test::WriteFile(folder_ / "cover.jpg", "picture");
  // The s suffix keeps the NUL inside the string. Passed on as a C string, the path would end at
  // cover.jpg and the open would hit the picture instead of a part file.
  EXPECT_FALSE(PartFile::Create((folder_ / "cover.jpg").string() + "\0 - x.mp3"s));
  EXPECT_EQ(test::ReadFile(folder_ / "cover.jpg"), "picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
}

TEST_F(PartFileTest, KeptBytesAreReopenedAndContinued) {
  test::WriteFile(target_, "earlier");
  {
    std::optional<PartFile> part = PartFile::Create(target_);
    ASSERT_TRUE(part);
    ASSERT_TRUE(part->Write("abc", 3));
    ASSERT_TRUE(part->Keep());
  }
  EXPECT_EQ(test::ReadFile(part_), "abc");
  EXPECT_EQ(test::ReadFile(target_), "earlier");

  // The first PartFile ended with its block, which matters because Reopen is refused while another
  // one holds the file. Size starts from the 3 bytes on disk and Write appends, so "def" makes it
  // 6.
  std::optional<PartFile> part = PartFile::Reopen(target_);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->Size(), 3);
  // Held: no second download gets it meanwhile.
  EXPECT_FALSE(PartFile::Reopen(target_));
  EXPECT_FALSE(PartFile::Create(target_));
  ASSERT_TRUE(part->Write("def", 3));
  EXPECT_EQ(part->Size(), 6);
  // Commit replaces the earlier target, which Keep had left alone.
  ASSERT_TRUE(part->Commit());
  EXPECT_EQ(test::ReadFile(target_), "abcdef");
  EXPECT_FALSE(fs::exists(part_));
}

TEST_F(PartFileTest, RestartEmptiesWhatWasThereAndCreateTakesNothingOver) {
  test::WriteFile(part_, "left by a crash");
  {
    std::optional<PartFile> part = PartFile::Reopen(target_);
    ASSERT_TRUE(part);
    // The old text is 15 bytes long. If Restart went back to the start without cutting the file,
    // writing 3 bytes would leave "newt by a crash".
    ASSERT_TRUE(part->Restart());
    EXPECT_EQ(part->Size(), 0);
    ASSERT_TRUE(part->Write("new", 3));
    ASSERT_TRUE(part->Keep());
  }
  EXPECT_EQ(test::ReadFile(part_), "new");
  // Create makes a new file only: what stands at the name may be another
  // program's, and stays as it is.
  EXPECT_FALSE(PartFile::Create(target_));
  // Check errno before another call can change it; EEXIST tells a taken name from other failures,
  // such as a missing folder.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(test::ReadFile(part_), "new");
  fs::remove(part_);
  std::optional<PartFile> fresh = PartFile::Create(target_);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->Size(), 0);
  fresh->Discard();
  EXPECT_FALSE(fs::exists(part_));
  EXPECT_FALSE(PartFile::Reopen(target_));
}

TEST_F(PartFileTest, LeftDownloadIsRemovedUnlessHeld) {
  ResumeNote note;
  note.url = "http://h/f";
  note.bytes = 3;
  test::WriteFile(part_, "abc");
  ASSERT_TRUE(SaveResumeNote(target_, note));
  {
    std::optional<PartFile> held = PartFile::Reopen(target_);
    ASSERT_TRUE(held);
    // While held lives, both the part file and its note must stay. Keep then leaves the file on
    // disk, so the second call has something to remove once the hold is gone.
    RemoveLeftDownload(target_);
    EXPECT_TRUE(fs::exists(part_));
    EXPECT_TRUE(fs::exists(target_ + ".info"));
    ASSERT_TRUE(held->Keep());
  }
  RemoveLeftDownload(target_);
  EXPECT_FALSE(fs::exists(part_));
  EXPECT_FALSE(fs::exists(target_ + ".info"));
}

TEST_F(PartFileTest, OnlyStaleLeftoversGoAtStart) {
  const auto age = [](const fs::path& path, std::chrono::hours hours) {
    const auto when = fs::file_time_type::clock::now() - hours;
    if (fs::is_symlink(path)) return;  // a link keeps its own time; its target is old anyway
    fs::last_write_time(path, when);
  };
  ResumeNote note;
  note.url = "http://h/f";
  note.bytes = 3;
  // Ageing comes last because writing sets a file's time to now. Part file and note get the same
  // age, so it does not matter here which of the two times is looked at.
  const auto leave = [&](const std::string& stem, std::chrono::hours hours) {
    const std::string target = (folder_ / (stem + ".mp3")).string();
    test::WriteFile(target + ".part", "abc");
    ASSERT_TRUE(SaveResumeNote(target, note));
    age(target + ".part", hours);
    age(target + ".info", hours);
  };
  // Six days stay and eight go, so the limit lies between 144 and 192 hours. "held" is as old as
  // "old" and is spared only because it is open during the sweep.
  leave("old", std::chrono::hours(8 * 24));
  leave("fresh", std::chrono::hours(6 * 24));
  leave("held", std::chrono::hours(8 * 24));
  const std::string heldTarget = (folder_ / "held.mp3").string();
  std::optional<PartFile> held = PartFile::Reopen(heldTarget);
  ASSERT_TRUE(held);
  // An old note with no part file beside it.
  ASSERT_TRUE(SaveResumeNote((folder_ / "orphan.mp3").string(), note));
  age(folder_ / "orphan.mp3.info", std::chrono::hours(8 * 24));
  // What is not ours stays, however old.
  const fs::path outside = folder_ / "outside";
  test::WriteFile(outside, "keep me");
  age(outside, std::chrono::hours(30 * 24));
  fs::create_symlink(outside, folder_ / "link.mp3.part");
  test::WriteFile(folder_ / "mine.mp3.info", "my notes");
  age(folder_ / "mine.mp3.info", std::chrono::hours(30 * 24));
  // Another program's downloads (a browser's paused one, say), with no note
  // of ours beside them.
  for (const char* foreign : {"mine.mp3.part", "browser.mp3.part"}) {
    // mine.mp3.part even has an .info beside it, but that text is no resume note, so a fitting
    // name and great age are not enough for removal.
    test::WriteFile(folder_ / foreign, "half a song");
    age(folder_ / foreign, std::chrono::hours(30 * 24));
  }
  test::WriteFile(folder_ / "old song.mp3", "music");
  age(folder_ / "old song.mp3", std::chrono::hours(30 * 24));
  fs::create_directory(folder_ / "sub");
  test::WriteFile(folder_ / "sub" / "deep.mp3.part", "abc");
  age(folder_ / "sub" / "deep.mp3.part", std::chrono::hours(30 * 24));

  RemoveStaleLeftDownloads(folder_.path().string());

  EXPECT_FALSE(fs::exists(folder_ / "old.mp3.part"));
  EXPECT_FALSE(fs::exists(folder_ / "old.mp3.info"));
  EXPECT_FALSE(fs::exists(folder_ / "orphan.mp3.info"));
  for (const char* kept : {"fresh.mp3.part", "fresh.mp3.info", "held.mp3.part", "held.mp3.info",
                           "outside", "mine.mp3.info", "mine.mp3.part", "browser.mp3.part",
                           "old song.mp3", "sub/deep.mp3.part"}) {
    EXPECT_TRUE(fs::exists(folder_ / kept)) << kept;
  }
  // fs::exists follows links and would answer for "outside", so the link itself needs is_symlink.
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.mp3.part"));
  EXPECT_EQ(test::ReadFile(outside), "keep me");
}

}  // namespace
}  // namespace kalvora
