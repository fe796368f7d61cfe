#pragma once
// One line of the demo service's requests.jsonl, read back.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalvora::test {

struct RecordedRequest {
  long seq = 0;
  std::string method;
  std::string path;    // path and query exactly as sent, still percent-encoded
  std::string cookie;  // the Cookie header, empty when none
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::vector<std::pair<std::string, std::string>> fields;   // decoded form ("/mail/" posts)
  // File bodies under way with this one (track and blob GETs); -1 when not told.
  long transfers = -1;

  // The path without its query.
  std::string pathOnly() const;
  std::optional<std::string> header(std::string_view lowerCaseName) const;
  std::optional<std::string> field(std::string_view name) const;
};

// Parses one line as the service writes it; throws std::runtime_error on
// anything else.
RecordedRequest parseRecordedRequest(std::string_view jsonLine);

// Every complete line of the file (a line still being written is left
// out); no file gives no requests.
std::vector<RecordedRequest> readRequestLog(const std::filesystem::path& file);

}  // namespace kalvora::test
