// The download list file over any text. Whatever is read must come back the
// same after being written and read again, and a refused text reads as no
// rows at all.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "download/core/DownloadListFile.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kalvora::ParsedDownloadList read = kalvora::ParseDownloadList(text);
  if (!read.refused.empty()) {
    FUZZ_CHECK(read.rows.empty());
    return 0;
  }
  FUZZ_CHECK(read.rows.size() <= kalvora::kMaxListRows);
  const std::string written = kalvora::FormatDownloadList(read.rows);
  const kalvora::ParsedDownloadList reread = kalvora::ParseDownloadList(written);
  FUZZ_CHECK(reread.refused.empty());
  FUZZ_CHECK(reread.rows == read.rows);
  FUZZ_CHECK(kalvora::FormatDownloadList(reread.rows) == written);
  return 0;
}
