/*
 * Checks how ConnectionSettings survives the trip through its file, along with two helpers that
 * escape query values and judge web addresses. The file tests take their path from FilePath inside
 * a temporary folder, save, then load into a separate object, so the compared values have really
 * passed through the text on disk. That text is a [Connection] section of key=value lines, which
 * is why line breaks inside a value matter. The last tests cover saves that fail and a path that
 * cannot be read as a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "base/WholeFile.h"
#include "net/ConnectionSettings.h"
#include "tests/support/TempDir.h"
#include "tests/unit/base/SaveFaults.h"

namespace kalvora {
namespace {

TEST(ConnectionSettings, QueryValuesKeepOnlyUnreservedCharacters) {
  // Anything outside letters, digits and "-._~" becomes a percent sign and two upper-case hex
  // digits per byte, so a two-byte UTF-8 letter gives two groups. A space turns into %20 and a
  // plus into %2B, as a bare plus may be read back as a space. Escaping & and = keeps a value from
  // adding a parameter of its own.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"u@x.org", "u%40x.org"},
      {"p&act=logout#", "p%26act%3Dlogout%23"},
      {"+/%?*'", "%2B%2F%25%3F%2A%27"},
      {"\xD0\x9A", "%D0%9A"},
  };
  for (const auto& [value, escaped] : cases) EXPECT_EQ(EscapeQueryValue(value), escaped) << value;
}

TEST(ConnectionSettings, OnlyWebAddressesCountAsTheMakersSite) {
  // The scheme must be http or https in either case, and a host must follow it: a port or a path
  // alone is not enough. Blanks and control characters rule an address out. The last entry gives
  // its length, 22 characters plus the NUL, because without it the string would stop before the
  // NUL and be a valid address.
  const std::pair<std::string, bool> cases[] = {
      {"http://127.0.0.1:8080", true},
      {"https://kalvora.example/help?from=app#top", true},
      {"HTTPS://kalvora.example", true},
      {"", false},
      {"kalvora.example", false},
      {"http://", false},
      {"http:///etc/passwd", false},
      {"http://:8080", false},
      {"file:///home/user/run.sh", false},
      {"javascript://kalvora.example", false},
      {"mailto:maker@kalvora.example", false},
      {"http://kalvora.example/a b", false},
      {"http://kalvora.example\n--foreign", false},
      {std::string("http://kalvora.example\0", 23), false},
  };
  for (const auto& [address, web] : cases) EXPECT_EQ(IsWebAddress(address), web) << address;
}

TEST(ConnectionSettings, SaveAndLoadAgain) {
  test::TempDir folder;
  const auto file = ConnectionSettings::FilePath(folder.path());
  ConnectionSettings saved;
  saved.LoginHost = "127.0.0.1:8080";
  saved.SearchHost = "search.local";
  saved.FileHostPattern = "cs{server}.local";
  saved.UpdateKey = "MCowBQYDK2VwAyEA";
  saved.Save(file);
  const ConnectionSettings loaded = ConnectionSettings::Load(file);
  EXPECT_EQ(loaded.LoginHost, saved.LoginHost);
  EXPECT_EQ(loaded.SearchHost, saved.SearchHost);
  EXPECT_EQ(loaded.FileHostPattern, saved.FileHostPattern);
  EXPECT_EQ(loaded.UpdateKey, saved.UpdateKey);
  // A field that was not set comes back empty.
  EXPECT_EQ(loaded.MobileHost, "");
}

TEST(ConnectionSettings, ALineBreakInAValueAddsNoKeyToTheFile) {
  // Pasted into a box of the connection window, a text keeps its line
  // breaks, and each one would start a line of its own in the file.
  const std::string planted = "\r\nUpdateKey=planted\nNoPassword=1\rLoginHost=elsewhere";
  // Pointers to members let one loop body put the same text into each field in turn. UpdateKey is
  // left out because it serves as the value that must survive; its own line breaks are tried after
  // the loop.
  std::string ConnectionSettings::*const fields[] = {
      &ConnectionSettings::LoginHost,    &ConnectionSettings::MobileHost,
      &ConnectionSettings::SearchHost,   &ConnectionSettings::FileHostPattern,
      &ConnectionSettings::AccountEmail, &ConnectionSettings::MakerSite,
      &ConnectionSettings::ReportSender,
  };
  for (std::string ConnectionSettings::*const field : fields) {
    test::TempDir folder;
    const auto file = ConnectionSettings::FilePath(folder.path());
    ConnectionSettings saved;
    saved.LoginHost = "login.local";
    saved.UpdateKey = "MCowBQYDK2VwAyEA";
    // For LoginHost this overwrites the "login.local" set above, hence the exception made for that
    // field below.
    saved.*field = "value" + planted;
    SCOPED_TRACE(saved.*field);
    saved.Save(file);
    const ConnectionSettings loaded = ConnectionSettings::Load(file);
    EXPECT_EQ(loaded.UpdateKey, "MCowBQYDK2VwAyEA");
    EXPECT_FALSE(loaded.NoPassword);
    if (field != &ConnectionSettings::LoginHost) {
      EXPECT_EQ(loaded.LoginHost, "login.local");
    }
    // Breaks are dropped with nothing put in their place, so the planted lines run together inside
    // the value. The equals signs stay, which shows that a line is split at its first one only.
    EXPECT_EQ(loaded.*field, "valueUpdateKey=plantedNoPassword=1LoginHost=elsewhere");
  }
  // A key pasted as several lines of base64 stays one key.
  test::TempDir folder;
  const auto file = ConnectionSettings::FilePath(folder.path());
  ConnectionSettings saved;
  saved.UpdateKey = "MCowBQYDK2Vw\r\nAyEA";
  saved.Save(file);
  EXPECT_EQ(ConnectionSettings::Load(file).UpdateKey, "MCowBQYDK2VwAyEA");
}

TEST(ConnectionSettings, NoPasswordFlagRoundTripsAndIsOffInOlderFiles) {
  test::TempDir folder;
  const auto file = ConnectionSettings::FilePath(folder.path());
  // A file written before the flag existed: the password is still asked for.
  SaveFileAtomically(file, "[Connection]\r\nLoginHost=old.local\r\nAccountEmail=a@b.c\r\n");
  EXPECT_FALSE(ConnectionSettings::Load(file).NoPassword);
  // Turning the flag on first means the second pass starts from a file that has it set, so false
  // has to replace a stored true rather than merely match the default.
  for (const bool flag : {true, false}) {
    ConnectionSettings settings = ConnectionSettings::Load(file);
    settings.NoPassword = flag;
    settings.Save(file);
    EXPECT_EQ(ConnectionSettings::Load(file).NoPassword, flag);
  }
}

TEST(ConnectionSettings, FailedSaveLeavesTheEarlierFile) {
  test::TempDir folder;
  const auto file = ConnectionSettings::FilePath(folder.path());
  ConnectionSettings settings;
  settings.LoginHost = "127.0.0.1:8080";
  settings.UpdateKey = std::string(1500, 'K');
  // The earlier text names another host than the settings being saved, so a save that went
  // through, even in part, would show in the file.
  test::ExpectFailedSavesLeaveTheFile(file, "[Connection]\r\nLoginHost=old.local\r\n",
                                      [&] { settings.Save(file); });
}

TEST(ConnectionSettings, AnUnreadableFileSaysWhyAndASaveReplacesIt) {
  test::TempDir folder;
  const auto file = ConnectionSettings::FilePath(folder.path());
  // A FIFO exists at the path but is no ordinary file. A plain blocking open for reading would
  // wait for a writer that never comes, so Load has to report an error instead of waiting.
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  try {
    ConnectionSettings::Load(file);
    ADD_FAILURE() << "no error";
  } catch (const EConnectionFileError& error) {
    // rfind from position 0 tests for a prefix. The reason after the colon is left unchecked.
    EXPECT_EQ(std::string(error.what())
                  .rfind("Не удалось прочитать файл подключения «" + file.string() + "»: ", 0),
              0u)
        << error.what();
  }
  ConnectionSettings settings;
  settings.LoginHost = "127.0.0.1:8080";
  // Has to put a new file in the FIFO's place: writing into the FIFO itself would leave nothing
  // for the next Load to read.
  settings.Save(file);
  EXPECT_EQ(ConnectionSettings::Load(file).LoginHost, "127.0.0.1:8080");
}

}  // namespace
}  // namespace kalvora
