#include "demo/FileRanges.h"

#include <httplib.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace kalvora::demo {
namespace {

struct ByteRange {
  std::uint64_t first = 0;
  std::optional<std::uint64_t> last;
};

std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// One range of the form "bytes=N-" or "bytes=N-M"; anything else (several
// ranges, a suffix range) is ignored and the whole file is sent.
std::optional<ByteRange> parseRange(std::string_view value) {
  if (!value.starts_with("bytes=")) return std::nullopt;
  value.remove_prefix(6);
  const size_t dash = value.find('-');
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  ByteRange range;
  const auto first = number(value.substr(0, dash));
  if (!first) return std::nullopt;
  range.first = *first;
  const std::string_view rest = value.substr(dash + 1);
  if (!rest.empty()) {
    range.last = number(rest);
    if (!range.last || *range.last < range.first) return std::nullopt;
  }
  return range;
}

}  // namespace

bool applyRange(const httplib::Request& req, httplib::Response& res, ServedFile& file,
                const Faults& faults) {
  // The library would cut the body to the range a second time; this answer
  // makes its own cut. The request object is the server's own, not const.
  const_cast<httplib::Request&>(req).ranges.clear();
  if (!req.has_header("Range") || faults.has(Fault::IgnoreRanges)) return true;
  const std::optional<ByteRange> range = parseRange(req.get_header_value("Range"));
  if (!range) return true;
  if (req.has_header("If-Range")) {
    const std::string validator = req.get_header_value("If-Range");
    if (validator != file.etag && validator != file.lastModified) return true;
  }
  if (range->first >= file.size) {
    res.status = 416;
    res.set_header("Content-Range", "bytes */" + std::to_string(file.size));
    res.set_content("", "text/plain");
    return false;
  }
  const std::uint64_t last = range->last && *range->last < file.size ? *range->last : file.size - 1;
  file.status = 206;
  file.contentRange = "bytes " + std::to_string(range->first) + "-" + std::to_string(last) + "/" +
                      std::to_string(file.size);
  const std::uint64_t first = range->first;
  file.size = last - first + 1;
  file.read = [read = std::move(file.read), first](std::uint64_t offset, char* out,
                                                   std::size_t length) {
    read(first + offset, out, length);
  };
  return true;
}

}  // namespace kalvora::demo
