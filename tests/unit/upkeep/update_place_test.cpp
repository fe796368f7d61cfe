// What the self-update remembers between runs, and where it may replace
// the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/WholeFile.h"
#include "tests/support/TempDir.h"
#include "upkeep/core/UpdatePlace.h"

namespace kalvora {
namespace {

namespace fs = std::filesystem;

TEST(UpdatePlace, AVersionToldIsToldAgainOnlyWhenItOrTheKeyChanges) {
  test::TempDir root;
  const fs::path folder = UpdateWorkFolder(root.path());
  EXPECT_FALSE(AlreadyTold(folder, "ABCDEF", ""));
  RememberTold(folder, "ABCDEF", "");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(AlreadyTold(folder, "abcdef", ""));      // digests ignore case
  EXPECT_FALSE(AlreadyTold(folder, "012345", ""));     // a newer version
  EXPECT_FALSE(AlreadyTold(folder, "ABCDEF", "KEY"));  // a key set since
  RememberTold(folder, "012345", "KEY");
  EXPECT_TRUE(AlreadyTold(folder, "012345", "KEY"));
  EXPECT_FALSE(AlreadyTold(folder, "ABCDEF", ""));
}

TEST(UpdatePlace, TheScriptsNoteIsReadOnceAndAnythingElseAtItsNameIsNoNote) {
  test::TempDir root;
  const fs::path note = root / kInstallNoteName;
  EXPECT_EQ(TakeInstallNote(root.path()), std::nullopt);
  SaveFileAtomically(note, "0123abcd\nstart\n");
  const std::optional<InstallNote> taken = TakeInstallNote(root.path());
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->digest, "0123abcd");
  EXPECT_EQ(taken->step, "start");
  EXPECT_FALSE(fs::exists(note));
  EXPECT_EQ(TakeInstallNote(root.path()), std::nullopt);
  // A folder planted at the name is no note, and is left alone.
  fs::create_directory(note);
  EXPECT_EQ(TakeInstallNote(root.path()), std::nullopt);
}

TEST(UpdatePlace, OnlyAPlainFileInAWritableFolderCanBeReplaced) {
  test::TempDir root;
  const fs::path program = root / "kalvora";
  EXPECT_TRUE(CannotReplace(program));  // missing
  SaveFileAtomically(program, "#!/bin/sh\n");
  EXPECT_EQ(CannotReplace(program), std::nullopt);
  fs::create_symlink(program, root / "link");
  EXPECT_TRUE(CannotReplace(root / "link"));
  EXPECT_TRUE(CannotReplace(root.path()));
}

}  // namespace
}  // namespace kalvora
