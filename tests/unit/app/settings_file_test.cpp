#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/core/SettingsFile.h"
#include "base/WholeFile.h"
#include "tests/unit/base/SaveFaults.h"

namespace kalvora {
namespace {

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ =
        std::filesystem::temp_directory_path() / ("kalvora-settings-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A file as a person might leave it: a comment, a section before ours, our
// section in other letter case with blanks, bad numbers, missing keys, an
// unknown key and a section after ours.
constexpr std::string_view kHandWritten =
    "; written by hand\r\n"
    "[Other]\r\n"
    "path=/elsewhere\r\n"
    "\r\n"
    "[settings]\r\n"
    "path = /home/u/\xD0\x9C\xD1\x83\xD0\xB7\xD1\x8B\xD0\xBA\xD0\xB0\r\n"
    "length=0\r\n"
    "quest=yes\r\n"
    "next=5\r\n"
    "colour=blue\r\n"
    "range=12\r\n"
    "volume=-4\r\n"
    "errormessages=0\r\n"
    "closetotray=1\r\n"
    "\r\n"
    "[Extra]\r\n"
    "x=1\r\n";

TEST(SettingsFile, HandWrittenFileLoadsAndKeepsWhatItDoesNotKnow) {
  TempFolder folder;
  const auto file = SettingsFilePath(folder.path());
  SaveFileAtomically(file, kHandWritten);

  SettingsValues expected;
  expected.path = "/home/u/\xD0\x9C\xD1\x83\xD0\xB7\xD1\x8B\xD0\xBA\xD0\xB0";
  expected.length = false;
  expected.quest = true;  // not a number: the default
  expected.open = true;   // missing
  expected.next = true;   // any non-zero number
  expected.hide = true;
  expected.range = 9;
  expected.invert = false;
  expected.volume = 0;
  expected.errormessages = false;
  expected.update = true;
  expected.tray = true;  // missing
  expected.closetotray = true;
  SettingsValues loaded = LoadSettingsFile(file, "/default");
  EXPECT_EQ(loaded, expected);

  loaded.hide = false;
  loaded.volume = 55;
  SaveSettingsFile(file, loaded);
  // Known keys change where they stand, missing ones follow the section's
  // last line in the order of writing, everything else stays as it was.
  EXPECT_EQ(*ReadWholeFile(file),
            "; written by hand\r\n"
            "[Other]\r\n"
            "path=/elsewhere\r\n"
            "\r\n"
            "[settings]\r\n"
            "path=/home/u/\xD0\x9C\xD1\x83\xD0\xB7\xD1\x8B\xD0\xBA\xD0\xB0\r\n"
            "length=0\r\n"
            "quest=1\r\n"
            "next=1\r\n"
            "colour=blue\r\n"
            "range=9\r\n"
            "volume=55\r\n"
            "errormessages=0\r\n"
            "closetotray=1\r\n"
            "open=1\r\n"
            "hide=0\r\n"
            "invert=0\r\n"
            "update=1\r\n"
            "tags=1\r\n"
            "tray=1\r\n"
            "mute=0\r\n"
            "parallel=3\r\n"
            "\r\n"
            "[Extra]\r\n"
            "x=1\r\n");
  EXPECT_EQ(LoadSettingsFile(file, "/default"), loaded);
}

TEST(SettingsFile, NewFileListsTheKeysInWritingOrder) {
  TempFolder folder;
  const auto file = SettingsFilePath(folder.path());
  SettingsValues values;
  values.path = "/music";
  values.next = true;
  values.range = 3;
  values.volume = 7;
  values.update = false;
  values.tags = false;
  values.tray = false;
  SaveSettingsFile(file, values);
  EXPECT_EQ(*ReadWholeFile(file),
            "[Settings]\r\npath=/"
            "music\r\nopen=1\r\nlength=1\r\nquest=1\r\nnext=1\r\nhide=1\r\nrange=3\r\n"
            "errormessages=1\r\ninvert=0\r\nvolume=7\r\nupdate=0\r\ntags=0\r\ntray=0\r\n"
            "closetotray=0\r\nmute=0\r\nparallel=3\r\n");
  EXPECT_EQ(LoadSettingsFile(file, "/default"), values);
}

TEST(SettingsFile, AMusicFolderWithLineBreaksKeepsEveryOtherSetting) {
  // A folder pasted into its box keeps the breaks it was copied with; the
  // file has no escapes, so written as it is, the rest of the folder became
  // lines of its own: a section header there took every later key with it.
  struct Case {
    std::string path;
    std::string readBack;
  };
  const Case cases[] = {
      {"/home/u/Music\n", "/home/u/Music"},
      {"/home/u/Music\r\n[Other]", "/home/u/Music[Other]"},
      {"/a\rnext=0\nb", "/anext=0b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.path));
    TempFolder folder;
    const auto file = SettingsFilePath(folder.path());
    SettingsValues values;
    values.path = c.path;
    values.next = true;
    values.range = 4;
    values.volume = 30;
    values.update = false;
    SaveSettingsFile(file, values);
    SettingsValues expected = values;
    expected.path = c.readBack;
    EXPECT_EQ(LoadSettingsFile(file, "/default"), expected);
  }
}

TEST(SettingsFile, MissingOrUnreadableFileGivesTheDefaults) {
  TempFolder folder;
  SettingsValues defaults;
  defaults.path = "/default";
  EXPECT_EQ(LoadSettingsFile(folder.path() / "settings", "/default"), defaults);
  std::filesystem::create_directory(folder.path() / "settings");
  EXPECT_EQ(LoadSettingsFile(folder.path() / "settings", "/default"), defaults);
}

TEST(SettingsFile, FailedWriteThrows) {
  TempFolder folder;
  EXPECT_THROW(SaveSettingsFile(folder.path() / "gone" / "settings", SettingsValues{}),
               std::runtime_error);
  std::filesystem::create_directory(folder.path() / "settings");
  EXPECT_THROW(SaveSettingsFile(folder.path() / "settings", SettingsValues{}), std::runtime_error);
}

TEST(SettingsFile, BooleansAreReadAsIntegers) {
  struct Case {
    const char* raw;
    bool whenDefaultFalse;  // read as `next`
    bool whenDefaultTrue;   // read as `length`
  };
  const Case cases[] = {
      {"1", true, true},    {"0", false, false},   {"2", true, true},
      {"-1", true, true},   {" 0 ", false, false}, {"+0", false, false},
      {"yes", false, true}, {"", false, true},     {"1x", false, true},
      {"0.5", false, true}, {"+-1", false, true},  {"99999999999", false, true},
  };
  for (const Case& c : cases) {
    const IniFile ini =
        IniFile::Parse(std::string("[Settings]\nnext=") + c.raw + "\nlength=" + c.raw + "\n");
    const SettingsValues v = ReadSettings(ini, "");
    EXPECT_EQ(v.next, c.whenDefaultFalse) << '"' << c.raw << '"';
    EXPECT_EQ(v.length, c.whenDefaultTrue) << '"' << c.raw << '"';
  }
}

TEST(SettingsFile, RangeAndVolumeAreBroughtIntoTheirControlsRanges) {
  struct Case {
    const char* range;
    int rangeRead;
    const char* volume;
    int volumeRead;
  };
  const Case cases[] = {
      {"5", 5, "37", 37}, {"9", 9, "100", 100}, {"10", 9, "101", 100},
      {"-3", 0, "-4", 0}, {"x", 0, "", 100},    {"2147483647", 9, "-2147483648", 0},
  };
  for (const Case& c : cases) {
    const IniFile ini = IniFile::Parse(std::string("[Settings]\r\nrange=") + c.range +
                                       "\r\nvolume=" + c.volume + "\r\n");
    const SettingsValues v = ReadSettings(ini, "");
    EXPECT_EQ(v.range, c.rangeRead) << c.range;
    EXPECT_EQ(v.volume, c.volumeRead) << c.volume;
  }
}

TEST(SettingsFile, DownloadsAtOnceStayBetweenOneAndTen) {
  struct Case {
    const char* raw;
    int read;
  };
  const Case cases[] = {{"1", 1},  {"10", 10}, {"4", 4}, {"0", 1},         {"11", 10},
                        {"-7", 1}, {"x", 3},   {"", 3},  {"2147483648", 3}};
  for (const Case& c : cases) {
    const IniFile ini = IniFile::Parse(std::string("[Settings]\r\nparallel=") + c.raw + "\r\n");
    EXPECT_EQ(ReadSettings(ini, "").parallel, c.read) << '"' << c.raw << '"';
  }
  // A file of an older version, without the key, reads the default.
  EXPECT_EQ(ReadSettings(IniFile::Parse("[Settings]\r\nvolume=5\r\n"), "").parallel, 3);
}

// A file of blank lines is read as it is up to the bound, and past it is
// refused: the load says why and gives the defaults, the save says why and
// leaves the file as it was, and nothing reads the whole of it.
TEST(SettingsFile, AFileFarLargerThanOursIsRefusedAndKept) {
  TempFolder folder;
  const auto file = SettingsFilePath(folder.path());
  const std::string ours = "[Settings]\r\nvolume=5\r\n";
  std::string fits;
  // Room for the keys the save adds.
  while (fits.size() + ours.size() + 1024 <= kMaxIniFileBytes) fits += "\r\n";
  fits += ours;
  SaveFileAtomically(file, fits);
  EXPECT_EQ(LoadSettingsFile(file, "/default").volume, 5);
  SettingsValues values;
  values.volume = 6;
  SaveSettingsFile(file, values);
  EXPECT_EQ(LoadSettingsFile(file, "/default").volume, 6);

  const std::string tooLarge = std::string(2 * kMaxIniFileBytes, '\n') + ours;
  SaveFileAtomically(file, tooLarge);
  EXPECT_EQ(LoadSettingsFile(file, "/default").volume, SettingsValues{}.volume);
  try {
    SaveSettingsFile(file, values);
    ADD_FAILURE() << "an oversized file was saved over";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
  }
  EXPECT_EQ(ReadWholeFile(file), tooLarge);
  EXPECT_THROW(IniFile::Parse(tooLarge), std::runtime_error);
}

TEST(SettingsFile, FailedSaveLeavesTheEarlierFile) {
  TempFolder folder;
  const auto file = SettingsFilePath(folder.path());
  SettingsValues values;
  values.path = "/music/" + std::string(2000, 'm');
  test::ExpectFailedSavesLeaveTheFile(file, kHandWritten, [&] { SaveSettingsFile(file, values); });
}

}  // namespace
}  // namespace kalvora
