#pragma once
// The command line of kalvora-demo-service.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "demo/FaultSet.h"

namespace kalvora::demo {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  int port = -1;
  std::filesystem::path stateDir;
  std::optional<std::filesystem::path> cacheDir;  // default: <state>/mp3-cache
  std::size_t tracks = 1200;
  Faults faults;
  std::string email = "demo@kalvora.local";
  std::string password;
  std::optional<std::filesystem::path> program;
  std::string versionName = "2.1";
  std::optional<std::filesystem::path> signKey;
  std::optional<std::filesystem::path> versionFile;
  // Where `drop-mid-body` breaks a body off, in percent of its bytes.
  int dropAtPercent = 50;
  // Bytes a second every file body is held to; 0: as fast as it goes.
  std::uint64_t throttle = 0;
  bool help = false;
};

// Throws UsageError on a missing, unknown or malformed option.
Options parseOptions(int argc, const char* const* argv);

std::string usageText();

}  // namespace kalvora::demo
