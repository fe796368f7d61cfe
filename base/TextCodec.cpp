/*
 * Converts text between UTF-8, UTF-16 and Windows-1251 through iconv, with ConvertText as the one
 * loop under the other conversions. Input that cannot be converted is replaced piece by piece and
 * does not stop the work, whereas a converter that iconv does not offer throws. DecodeByCharset
 * picks the source encoding from a content type, or from the bytes themselves when that does not
 * settle it.
 */
#include "base/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "base/AsciiCase.h"
#include "base/Utf8.h"

namespace kalvora {
namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // iconv_open reports failure as -1, not null. Throwing here means the destructor does not run,
    // so iconv_close is not given that value.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("no conversion from ") + from + " to " + to);
    }
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

const char* IconvName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Ansi:
      return AnsiCodePageName();
    case TextEncoding::Utf8:
      return "UTF-8";
    case TextEncoding::Utf16LE:
      return "UTF-16LE";
    case TextEncoding::Utf16BE:
      return "UTF-16BE";
  }
  return "UTF-8";
}

}  // namespace

std::string_view ByteOrderMark(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return "\xEF\xBB\xBF";
    case TextEncoding::Utf16LE:
      return "\xFF\xFE";
    case TextEncoding::Utf16BE:
      return "\xFE\xFF";
    case TextEncoding::Ansi:
      break;
  }
  return {};
}

const char* AnsiCodePageName() { return "WINDOWS-1251"; }

std::string ConvertText(std::string_view input, const char* from, const char* to,
                        std::string_view replacement) {
  Iconv cd(to, from);
  const bool fromUtf8 = std::string_view(from) == "UTF-8";
  // A UTF-16 source goes by code units: an invalid one (a lone surrogate)
  // is skipped whole, or every later unit would be read out of step.
  const size_t unit = std::string_view(from).starts_with("UTF-16") ? 2 : 1;
  std::string out;
  out.reserve(input.size() * 2 + 16);
  char buffer[4096];
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
    // What was converted before an error is already in the buffer, so it is kept before the result
    // is looked at.
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (rc != static_cast<size_t>(-1)) break;
    // The buffer is full. iconv has moved `in` and `inLeft` past what it took, so the next round
    // carries on from there.
    if (errno == E2BIG) continue;
    // EILSEQ: a character the target lacks (or a bad byte); EINVAL: a
    // truncated sequence at the end. Either way one input character goes.
    out.append(replacement);
    // A stray byte that starts no sequence goes alone.
    const size_t lead = Utf8LeadLength(static_cast<unsigned char>(*in));
    // At least one byte goes, so the loop ends, and no more than are left. The two bytes of "é",
    // which Windows-1251 lacks, go together and leave one replacement.
    const size_t skip = std::min(inLeft, fromUtf8 ? std::max<size_t>(1, lead) : unit);
    in += skip;
    inLeft -= skip;
  }
  // Flush any shift state.
  char* outPtr = buffer;
  size_t outLeft = sizeof buffer;
  iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, static_cast<size_t>(outPtr - buffer));
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  return ConvertText(utf8, "UTF-8", AnsiCodePageName());
}

std::string AnsiToUtf8(std::string_view ansi) {
  return ConvertText(ansi, AnsiCodePageName(), "UTF-8");
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
  // UTF-8 is copied without a check, so invalid bytes pass through; the other encodings mark
  // undecodable input with U+FFFD.
  if (encoding == TextEncoding::Utf8) return std::string(bytes);
  return ConvertText(bytes, IconvName(encoding), "UTF-8", "\xEF\xBF\xBD");
}

std::string EncodeText(std::string_view utf8, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8) return std::string(utf8);
  return ConvertText(utf8, "UTF-8", IconvName(encoding));
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    // A length of zero means that no valid sequence starts here. An empty text counts as valid.
    const size_t length = Utf8SequenceAt(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string DecodeByCharset(std::string_view body, std::string_view contentType) {
  const std::string type = LowerAscii(contentType);
  const auto at = type.find("charset=");
  if (at != std::string::npos) {
    std::string charset = type.substr(at + 8);
    // Quotes go before the cut: the value "Windows-1251"; x, already lowered, ends as
    // windows-1251.
    charset.erase(std::remove(charset.begin(), charset.end(), '"'), charset.end());
    if (auto end = charset.find_first_of("; "); end != std::string::npos) charset.resize(end);
    if (charset == "windows-1251" || charset == "cp1251") return AnsiToUtf8(body);
    if (charset == "utf-8" || charset == "utf8") return std::string(body);
  }
  // Reached without a charset or with one not named above. Cyrillic text in Windows-1251 rarely
  // forms valid UTF-8, so the check tells the two apart; plain ASCII reads the same either way.
  return IsValidUtf8(body) ? std::string(body) : AnsiToUtf8(body);
}

}  // namespace kalvora
