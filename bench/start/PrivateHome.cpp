#include "bench/start/PrivateHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string_view>
#include <vector>

extern char** environ;

namespace kalvora::bench {
namespace {

// An INI file with the program's own line ends.
void WriteIni(const std::filesystem::path& path, std::initializer_list<std::string> lines) {
  std::ofstream file(path, std::ios::binary);
  for (const std::string& line : lines) file << line << "\r\n";
}

// Whether the variable `entry` ("NAME=value") names something of the
// developer's session.
bool OfTheSession(std::string_view entry) {
  const std::string_view name = entry.substr(0, entry.find('='));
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
  fs::permissions(runtime, fs::perms::owner_all);

  WriteIni(data / "Kalvora" / "connection",
           {"[Connection]", "LoginHost=" + hostPort, "MobileHost=" + hostPort,
            "SearchHost=" + hostPort, "FileHostPattern=" + hostPort + "/cs{server}",
            "AccountEmail=demo@kalvora.local", "MakerSite=http://" + hostPort,
            "ReportSender=reports@kalvora.local", "UpdateKey=", "NoPassword=1"});
  // No update check, no question asked, no window opened beside the main one.
  WriteIni(data / "Kalvora" / "settings",
           {"[Settings]", "path=" + music.string(), "open=0", "length=1", "quest=0", "next=0",
            "hide=1", "range=0", "errormessages=1", "invert=0", "volume=100", "update=0"});

  // The developer's X authority is found through HOME unless named.
  const char* oldHome = std::getenv("HOME");
  if (!std::getenv("XAUTHORITY") && oldHome && fs::exists(fs::path(oldHome) / ".Xauthority"))
    setenv("XAUTHORITY", (fs::path(oldHome) / ".Xauthority").c_str(), 1);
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
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (runtime / "no-bus").string()).c_str(), 1);
}

}  // namespace kalvora::bench
