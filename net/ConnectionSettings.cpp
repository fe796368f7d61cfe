#include "net/ConnectionSettings.h"

#include <exception>

#include "base/AsciiCase.h"
#include "base/IniFile.h"
#include "base/PercentEncoding.h"

namespace kalvora {
namespace {

constexpr const char* kSection = "Connection";

// RFC 3986's unreserved characters.
bool IsUnreserved(unsigned char c) {
  // Bytes from 0x80 up match no range, so each byte of a UTF-8 letter is encoded, whatever the
  // locale.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::filesystem::path ConnectionSettings::FilePath(const std::filesystem::path& dataFolder) {
  return dataFolder / "connection";
}

ConnectionSettings ConnectionSettings::Load(const std::filesystem::path& file) {
  IniFile ini;
  try {
    ini = IniFile::Load(file);
  } catch (const std::exception& error) {
    throw EConnectionFileError("Не удалось прочитать файл подключения «" + file.string() +
                               "»: " + error.what());
  }
  ConnectionSettings s;
  s.LoginHost = ini.GetString(kSection, "LoginHost", "");
  s.MobileHost = ini.GetString(kSection, "MobileHost", "");
  s.SearchHost = ini.GetString(kSection, "SearchHost", "");
  s.FileHostPattern = ini.GetString(kSection, "FileHostPattern", "");
  s.AccountEmail = ini.GetString(kSection, "AccountEmail", "");
  s.MakerSite = ini.GetString(kSection, "MakerSite", "");
  s.ReportSender = ini.GetString(kSection, "ReportSender", "");
  s.UpdateKey = ini.GetString(kSection, "UpdateKey", "");
  s.NoPassword = ini.GetString(kSection, "NoPassword", "0") == "1";
  return s;
}

void ConnectionSettings::Save(const std::filesystem::path& file) const {
  // Keys of other programs' versions are kept; a file that cannot be read
  // (the very file that sent the user here) is replaced whole.
  IniFile ini;
  try {
    ini = IniFile::Load(file);
  } catch (const std::exception&) {
  }
  ini.Set(kSection, "LoginHost", LoginHost);
  ini.Set(kSection, "MobileHost", MobileHost);
  ini.Set(kSection, "SearchHost", SearchHost);
  ini.Set(kSection, "FileHostPattern", FileHostPattern);
  ini.Set(kSection, "AccountEmail", AccountEmail);
  ini.Set(kSection, "MakerSite", MakerSite);
  ini.Set(kSection, "ReportSender", ReportSender);
  ini.Set(kSection, "UpdateKey", UpdateKey);
  ini.Set(kSection, "NoPassword", NoPassword ? "1" : "0");
  ini.Save(file);
}

std::string FileHostFor(const std::string& pattern, const std::string& server) {
  std::string host = pattern;
  const std::string mark = "{server}";
  // The search resumes after the inserted text, so a `server` that itself contains the mark cannot
  // loop forever. With "fs{server}.example" and "12", the mark at 2 gives "fs12.example" and the
  // search goes on from 4.
  for (auto at = host.find(mark); at != std::string::npos;
       at = host.find(mark, at + server.size())) {
    host.replace(at, mark.size(), server);
  }
  return host;
}

std::string EscapeQueryValue(const std::string& value) {
  return PercentEncode(value, IsUnreserved);
}

bool IsWebAddress(std::string_view address) {
  // Unsigned, so that bytes above 0x7F pass; as negative chars they would count as below the
  // blank.
  for (const unsigned char c : address)
    if (c <= ' ' || c == 0x7F) return false;
  const size_t schemeEnd = address.find("://");
  if (schemeEnd == std::string_view::npos) return false;
  const std::string_view scheme = address.substr(0, schemeEnd);
  if (!SameIgnoringAsciiCase(scheme, "http") && !SameIgnoringAsciiCase(scheme, "https"))
    return false;
  const std::string_view rest = address.substr(schemeEnd + 3);
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  return !host.empty() && host.front() != ':';
}

std::string LoginUrl(const ConnectionSettings& settings, const std::string& password) {
  return "http://" + settings.LoginHost + "/?act=login&to=&from_host=" + settings.MobileHost +
         "&from_protocol=http&pda=1&email=" + EscapeQueryValue(settings.AccountEmail) +
         "&pass=" + EscapeQueryValue(password);
}

}  // namespace kalvora
