#pragma once
// requests.jsonl: one JSON object per request, written and flushed as the
// request arrives, so tests can see even a request that is still stalled.
//
// {"seq":1,"method":"GET","path":"/raw?target","cookie":"...","body":"...",
//  "headers":{"accept":"..."},"fields":{"name":"decoded value"},"transfers":2}
//
// Strings are UTF-8 where the bytes are UTF-8; "\u0080".."\u00ff" stand for
// single bytes that are not (the reader in tests/support knows this).
// "fields" is present for report form posts only; "transfers", for track
// and blob requests that want the body, counts such bodies under way with
// this one.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "demo/UrlCoding.h"

namespace httplib {
struct Request;
}

namespace kalvora::demo {

void appendJsonString(std::string& out, std::string_view text);

class RequestLog {
 public:
  explicit RequestLog(const std::filesystem::path& file);

  // `fields`, when given, is written as the decoded form.
  void record(const httplib::Request& req, const QueryPairs* fields = nullptr,
              std::optional<long> transfers = std::nullopt);

 private:
  struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
  };
  std::mutex mutex_;
  std::unique_ptr<FILE, FileClose> file_;
  long sequence_ = 0;
};

}  // namespace kalvora::demo
