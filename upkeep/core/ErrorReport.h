#pragma once
// The error report the maker's mail form receives.
#include <string>
#include <string_view>

namespace kalvora {

inline constexpr const char* kReportPath = "/mail/";
inline constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

struct ErrorReport {
  std::string userName;
  std::string userMail;
  std::string description;  // as typed, any line breaks
  std::string errorText;
  std::string errorClass;
  std::string searchText;
};

// Nine lines joined by CR LF, no break after the last; the description's
// own line breaks become CR LF as well.
std::string ReportText(const ErrorReport& report);

// Form encoding: ASCII letters, digits and * - . _ stay, a space becomes
// "+", every other byte of the UTF-8 text is %XX in upper case.
std::string FormEncode(std::string_view text);

// The body of the mail form's post: nine fields in their fixed order.
std::string ReportFormBody(std::string_view reportSender, const ErrorReport& report);

}  // namespace kalvora
