/*
 * Builds a throwaway folder tree, has the program's own savers write a connection file and a
 * settings file into it, then rewrites this process's environment so that programs started
 * afterwards look there. The order of the steps matters: the old HOME is used to find the X
 * authority before it is replaced, and the new values are set after the session's variables are
 * cleared, since several of them match the cleared prefixes. Children copy the environment as they
 * start, so this object has to be made before them.
 */
#include "bench/start/PrivateHome.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/core/SettingsFile.h"
#include "net/ConnectionSettings.h"

extern char** environ;

namespace kalvora::bench {
namespace {

// Whether the variable `entry` ("NAME=value") names something of the
// developer's session.
bool OfTheSession(std::string_view entry) {
  const std::string_view name = entry.substr(0, entry.find('='));
  // "XDG_RUNTIME_DIR=/run/x" gives the name XDG_RUNTIME_DIR, which matches "XDG_" and is cleared;
  // QT_QPA_PLATFORM matches "QT_" but is the one exception.
  for (std::string_view prefix : {"DBUS_", "PULSE_", "XDG_", "QT_", "WAYLAND_", "AT_SPI"})
    if (name.starts_with(prefix)) return name != "QT_QPA_PLATFORM";
  return name == "HOME";
}

}  // namespace

PrivateHome::PrivateHome(const std::string& hostPort) {
  namespace fs = std::filesystem;
  const fs::path& root = root_.path();
  const fs::path home = root / "home", runtime = root / "runtime", data = root / "data";
  const fs::path music = home / "Music";
  for (const fs::path& folder :
       {home / ".config", home / ".cache", runtime, data / "Kalvora", music})
    fs::create_directories(folder);
  // The XDG rules want the runtime folder open to its owner alone, whatever the umask left.
  fs::permissions(runtime, fs::perms::owner_all);

  // Written by the program's own code for these files.
  ConnectionSettings connection;
  connection.LoginHost = connection.MobileHost = connection.SearchHost = hostPort;
  connection.FileHostPattern = hostPort + "/cs{server}";
  connection.AccountEmail = "demo@kalvora.local";
  connection.MakerSite = "http://" + hostPort;
  connection.ReportSender = "reports@kalvora.local";
  connection.NoPassword = true;
  connection.Save(ConnectionSettings::FilePath(data / "Kalvora"));
  // No update check, no question asked, no window opened beside the main one.
  SettingsValues settings;
  settings.path = music.string();
  settings.open = false;
  settings.quest = false;
  settings.update = false;
  SaveSettingsFile(SettingsFilePath(data / "Kalvora"), settings);

  // The developer's X authority is found through HOME unless named.
  const char* oldHome = std::getenv("HOME");
  if (!std::getenv("XAUTHORITY") && oldHome && fs::exists(fs::path(oldHome) / ".Xauthority"))
    setenv("XAUTHORITY", (fs::path(oldHome) / ".Xauthority").c_str(), 1);
  // The names are copied before any is removed, because unsetenv changes the very array that this
  // loop walks.
  std::vector<std::string> names;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text = *entry;
    if (OfTheSession(text)) names.emplace_back(text.substr(0, text.find('=')));
  }
  for (const std::string& name : names) unsetenv(name.c_str());
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // Set rather than left unset, since D-Bus clients without an address look for a bus by
  // themselves.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (runtime / "no-bus").string()).c_str(), 1);
}

}  // namespace kalvora::bench
