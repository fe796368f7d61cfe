#pragma once
// Where the service, its account and the maker's site are: the `connection`
// file of the data folder. Nothing here has a built-in value.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kalvora {

class EConnectionFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ConnectionSettings {
  std::string LoginHost;
  std::string MobileHost;
  std::string SearchHost;
  std::string FileHostPattern;  // "{server}" marks where the server number goes
  std::string AccountEmail;
  std::string MakerSite;     // e.g. "http://127.0.0.1:8080"
  std::string ReportSender;  // the address the error report names as sender
  std::string UpdateKey;     // base64 Ed25519 public key that signs updates
  // The account logs in without a password. A file without the key leaves
  // it unknown, which counts as false: the password is asked for.
  bool NoPassword = false;

  // The hosts the program cannot work without.
  bool Complete() const {
    return !LoginHost.empty() && !SearchHost.empty() && !FileHostPattern.empty();
  }

  static std::filesystem::path FilePath(const std::filesystem::path& dataFolder);
  // A missing file gives empty settings; one that exists but cannot be read
  // (a folder at the name, a pipe, no access) throws EConnectionFileError
  // with the reason in Russian.
  static ConnectionSettings Load(const std::filesystem::path& file);
  // Updates the file's keys and replaces it whole, never half written; a
  // file that cannot be read is replaced. Throws std::runtime_error when it
  // cannot be written.
  void Save(const std::filesystem::path& file) const;
};

// The file host of a track: the pattern with its "{server}" replaced.
std::string FileHostFor(const std::string& pattern, const std::string& server);

// Percent-encodes every byte outside the unreserved set of RFC 3986, so a
// value cannot add keys to or end the query it is put in.
std::string EscapeQueryValue(const std::string& value);

// Whether `address` names a web site: "http://" or "https://" in any case,
// a host, and nothing blank or unprintable. The maker's site goes to the
// desktop to open, and the desktop opens whatever else it is given too: a
// local file or a program's own kind of link, from an edited or planted
// settings file.
bool IsWebAddress(std::string_view address);

// The log-in request's URL.
std::string LoginUrl(const ConnectionSettings& settings, const std::string& password);

}  // namespace kalvora
