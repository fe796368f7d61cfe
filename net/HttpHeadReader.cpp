#include "net/HttpHeadReader.h"

#include <cstdlib>

#include "base/AsciiCase.h"
#include "base/Decimal.h"
#include "base/Trim.h"

namespace kalvora {
namespace {

// The value of a header line "Name: value" when its name is `lowerName`
// (compared without case), blanks and the line end removed.
std::optional<std::string> HeaderValue(std::string_view line, std::string_view lowerName) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || !SameIgnoringAsciiCase(line.substr(0, colon), lowerName))
    return std::nullopt;
  return std::string(TrimBlanks(line.substr(colon + 1)));
}

// The parts of a header line "Name: value": the name in lower case and the
// value without blanks around it; none for a line without a colon.
std::optional<std::pair<std::string, std::string>> SplitHeader(std::string_view line) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string name = LowerAscii(line.substr(0, colon));
  auto value = HeaderValue(line, name);
  if (!value) return std::nullopt;
  return std::make_pair(std::move(name), std::move(*value));
}

// The status of a status line "HTTP/1.1 200 OK"; 0 when it names none.
long StatusOf(std::string_view statusLine) {
  const auto space = statusLine.find(' ');
  if (space == std::string_view::npos) return 0;
  return std::atol(std::string(statusLine.substr(space + 1, 3)).c_str());
}

bool IsBlankLine(std::string_view line) { return line == "\r\n" || line == "\n"; }

// Calls `each` with every element of a comma-separated list, blanks
// around it removed, empty elements left out; false as soon as it does.
template <typename Each>
bool EachListed(std::string_view list, Each each) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view element = TrimBlanks(list.substr(0, comma));
    if (!element.empty() && !each(element)) return false;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return true;
}

}  // namespace

HttpHeadReader::Step HttpHeadReader::Take(std::string_view line) {
  if (!refusal_.empty()) return Step::Refused;
  if (atBlockStart_) {
    atBlockStart_ = false;
    if (line.starts_with("HTTP/")) {
      BeginBlock(line);
      return Step::More;
    }
  }
  if (IsBlankLine(line)) {
    atBlockStart_ = true;
    return status_ >= 100 && status_ < 200 ? Step::Interim : Step::Final;
  }
  auto header = SplitHeader(line);
  if (!header) return Step::More;
  const auto& [name, value] = *header;
  if (name == "content-length") {
    if (!lengthText_) lengthText_ = value;
    if (checkLength_ && !CheckLength(value)) return Step::Refused;
  } else if (name == "transfer-encoding") {
    if (!CheckCodings(value)) return Step::Refused;
  } else if (name == "location" && !location_ && !value.empty()) {
    location_ = value;
  }
  headers_.push_back(std::move(*header));
  return Step::More;
}

void HttpHeadReader::BeginBlock(std::string_view statusLine) {
  status_ = StatusOf(statusLine);
  length_.reset();
  lengthText_.reset();
  location_.reset();
  headers_.clear();
}

bool HttpHeadReader::CheckLength(std::string_view value) {
  // Several values, on one line or several, are one length only when they
  // all say the same; a sign, a blank inside or a number past 64 bits is
  // no length at all, and neither is a value of empty elements only.
  int values = 0;
  const bool valid = EachListed(value, [this, &values](std::string_view one) {
    ++values;
    if (one.front() < '0' || one.front() > '9') return false;
    const std::optional<int64_t> length = ParseDecimal(one);
    if (!length || (length_ && *length_ != *length)) return false;
    length_ = length;
    return true;
  });
  if (valid && values > 0) return true;
  refusal_ = "Invalid Content-Length: " + std::string(value);
  return false;
}

bool HttpHeadReader::CheckCodings(std::string_view value) {
  const bool chunkedOnly = EachListed(
      value, [](std::string_view coding) { return SameIgnoringAsciiCase(coding, "chunked"); });
  if (!chunkedOnly) refusal_ = "Unsupported Transfer-Encoding: " + std::string(value);
  return chunkedOnly;
}

}  // namespace kalvora
