#include "base/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

// Windows-1251's upper half, byte 0x80 first, as Unicode; 0 where the code
// page has no character (0x98). Pages of the service come in this code
// page: through iconv, which takes every byte to a wide character and back
// out, a 150 KB page took longer to decode than to fetch over loopback;
// through the table it is a load and at most three stores a byte.
constexpr char16_t kWindows1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Windows-1251 bytes to UTF-8; a byte without a character becomes
// `replacement`.
std::string DecodeWindows1251(std::string_view bytes, std::string_view replacement) {
  std::string out;
  // All but a few marks (… € „ №) take at most two bytes in UTF-8.
  out.reserve(bytes.size() * 2);
  size_t at = 0;
  while (at < bytes.size()) {
    // Markup and Latin text, most of a page, go over in runs.
    const size_t plain = at;
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
    out.append(bytes.substr(plain, at - plain));
    for (; at < bytes.size() && static_cast<unsigned char>(bytes[at]) >= 0x80; ++at) {
      const char16_t c = kWindows1251High[static_cast<unsigned char>(bytes[at]) - 0x80];
      if (c == 0) {
        out.append(replacement);
      } else {
        AppendUtf8(out, c);
      }
    }
  }
  return out;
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

namespace {

// The loop behind ConvertText: `lost` appends what stands for each input
// character the target lacks (or each bad byte), given its bytes.
template <typename Lost>
std::string ConvertWith(std::string_view input, const char* from, const char* to, Lost&& lost) {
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
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ: a character the target lacks (or a bad byte); EINVAL: a
    // truncated sequence at the end. Either way one input character goes.
    // A stray byte that starts no sequence goes alone.
    const size_t lead = Utf8LeadLength(static_cast<unsigned char>(*in));
    const size_t skip = std::min(inLeft, fromUtf8 ? std::max<size_t>(1, lead) : unit);
    lost(out, std::string_view(in, skip));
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

}  // namespace

std::string ConvertText(std::string_view input, const char* from, const char* to,
                        std::string_view replacement) {
  return ConvertWith(input, from, to, [replacement](std::string& out, std::string_view) {
    out.append(replacement);
  });
}

std::string Utf8ToAnsiForm(std::string_view utf8) {
  return ConvertWith(
      utf8, "UTF-8", AnsiCodePageName(), [](std::string& out, std::string_view lost) {
        const size_t length = Utf8SequenceAt(lost, 0);
        if (length == 0 || length != lost.size()) {
          out += '?';  // not a character at all
          return;
        }
        out += "&#" + std::to_string(static_cast<uint32_t>(Utf8CodePointAt(lost, 0, length))) + ";";
      });
}

bool AnsiKeepsEveryCharacter(std::string_view utf8) {
  bool kept = true;
  ConvertWith(utf8, "UTF-8", AnsiCodePageName(),
              [&kept](std::string&, std::string_view) { kept = false; });
  return kept;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  return ConvertText(utf8, "UTF-8", AnsiCodePageName());
}

std::string AnsiToUtf8(std::string_view ansi) { return DecodeWindows1251(ansi, "?"); }

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8) return std::string(bytes);
  if (encoding == TextEncoding::Ansi) return DecodeWindows1251(bytes, "\xEF\xBF\xBD");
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
