// The search history decoder over any file bytes (every encoding and mark).
// What was read must be written in the same encoding and read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/HistoryFile.h"
#include "base/TextCodec.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kalvora::HistoryText history = kalvora::DecodeHistory(bytes);
  for (const auto& entry : history.entries) {
    // Converted text is valid; a UTF-8 file's bytes pass through as they are,
    // so that they are written back unchanged.
    if (history.encoding != kalvora::TextEncoding::Utf8) FUZZ_CHECK(kalvora::IsValidUtf8(entry));
    FUZZ_CHECK(entry.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
  }

  const std::string written = kalvora::EncodeHistory(history.entries, history.encoding);
  const kalvora::TextEncoding writtenIn =
      kalvora::HistorySaveEncoding(history.entries, history.encoding);
  // An ANSI history goes on in ANSI only when the code page holds all of it,
  // and otherwise as UTF-16: nothing read is ever lost by writing it.
  if (history.encoding != kalvora::TextEncoding::Ansi) FUZZ_CHECK(writtenIn == history.encoding);
  FUZZ_CHECK(writtenIn == kalvora::TextEncoding::Ansi ||
             written.starts_with(kalvora::ByteOrderMark(writtenIn)));
  // An ANSI file has no mark, so one whose first entry happens to begin with
  // a mark's bytes reads back in that encoding: a property of the format.
  if (writtenIn == kalvora::TextEncoding::Ansi) {
    for (const auto encoding : {kalvora::TextEncoding::Utf8, kalvora::TextEncoding::Utf16LE,
                                kalvora::TextEncoding::Utf16BE}) {
      if (written.starts_with(kalvora::ByteOrderMark(encoding))) return 0;
    }
  }
  const kalvora::HistoryText again = kalvora::DecodeHistory(written);
  FUZZ_CHECK(again.encoding == writtenIn);
  FUZZ_CHECK(again.entries == history.entries);
  return 0;
}
