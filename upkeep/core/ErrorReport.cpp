/*
 * Builds the body of the error report's post in two layers. ReportText joins the user's entries
 * and the error's details into one text, and ReportFormBody places that text in a field among
 * fixed ones, encoding names and values through FormEncode.
 */
#include "upkeep/core/ErrorReport.h"

#include <utility>

#include "base/PercentEncoding.h"

namespace kalvora {
namespace {

constexpr const char* kCrLf = "\r\n";

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // Steps over the LF of a pair so that CR LF yields one break, not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += kCrLf;
    } else if (c == '\n') {
      out += kCrLf;
    } else {
      out += c;
    }
  }
  return out;
}

bool KeptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
         c == '-' || c == '.' || c == '_';
}

}  // namespace

std::string ReportText(const ErrorReport& report) {
  const std::string lines[] = {
      "Имя пользователя - " + report.userName,
      "Почта пользователя - " + report.userMail,
      "Комментарии пользователя:",
      WithCrLf(report.description),
      "-----------------------------",
      "Текст Ошибки - " + report.errorText,
      "Клас ошибки - " + report.errorClass,
      "Поисковый запрос - " + report.searchText,
      "Версия программы - 2",
  };
  std::string text;
  for (const auto& line : lines) {
    // The first line is never empty, so empty text reliably means that no separator is due yet.
    if (!text.empty()) text += kCrLf;
    text += line;
  }
  return text;
}

std::string FormEncode(std::string_view text) {
  return PercentEncode(text, KeptAsIs, SpaceAs::Plus);
}

std::string ReportFormBody(std::string_view reportSender, const ErrorReport& report) {
  const std::pair<std::string_view, std::string> fields[] = {
      {"jkd498", "1"},
      {"jkd428", "1"},
      {"f1", std::string(reportSender)},
      {"f2", report.errorClass},
      {"f3", ReportText(report)},
      {"id", "1"},
      {"a", "1"},
      {"o", "1"},
      {"_wi", "1"},
  };
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    // Encoding each part on its own keeps a "&" or "=" in the user's text from splitting fields:
    // "a b&c" becomes "a+b%26c".
    body += FormEncode(name) + "=" + FormEncode(value);
  }
  return body;
}

}  // namespace kalvora
