#pragma once
// What the update check and the update window use of the program: the
// version file they share, where the maker's site is, and the page fetch.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "net/HttpClient.h"

namespace kalvora {

struct ConnectionSettings;

struct UpdateServices {
  // The maker's version file as lines, shared by the check and the window.
  std::vector<std::string>* versionLines = nullptr;
  // MakerSite and UpdateKey.
  const ConnectionSettings* connection = nullptr;
  // Fetches a page within the limits while window events keep running;
  // errors are thrown.
  std::function<HttpPage(const std::string& url, const TimeLimits& limits)> fetchPage;
  // Where the update's own folder goes (UpdateWorkFolder); read when used,
  // since the data folder is made after the services.
  const std::filesystem::path* dataFolder = nullptr;
  // The version file's limits, read at each fetch: a silent maker's site
  // must not hold the start up for long.
  const TimeLimits* versionLimits = &kUpdateCheckLimits;
};

// Fetches the maker's version file into `versionLines`. The list exists
// (empty) from the start of the request on, so it is there even when the
// request fails; a failure is thrown.
const std::vector<std::string>& FetchVersionLines(const UpdateServices& services);

// Whether the offered update (VersionLines) could be installed over
// `program`: an update key to check it by, and a program file this user
// can replace. When not, says so once for this version, where to get it
// instead, and remembers it (AlreadyTold); nothing is downloaded then.
bool SayIfNotInstallable(const UpdateServices& services, const std::filesystem::path& program);

}  // namespace kalvora
