/*
 * Converts text between UTF-8 and Windows-1251 through iconv, and adds two helpers that work
 * without it: one decodes numeric character references, the other lowers case byte by byte. The
 * public conversions share one loop, convert, and differ in direction and in the callback that
 * decides what stands in for a character the target lacks. No state survives a call, since each
 * conversion opens and closes its own iconv descriptor.
 */
#include "demo/Cp1251.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kalvora::demo {
namespace {

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

IconvHandle openConverter(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open reports failure as -1, not null, so this test has to come before the handle takes
  // ownership; otherwise the closer would be run on an invalid descriptor.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  return IconvHandle(cd);
}

// Does no range check: the caller must already have excluded surrogates and values above U+10FFFF.
// U+00F6 takes the two-byte branch and gives 0xC3 0xB6.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point of the whole UTF-8 character `bytes`, or nothing.
std::optional<char32_t> codePointOf(std::string_view bytes) {
  // Empty input gets the lead 0xFF, which claims four bytes and so fails the size check below.
  const auto lead = static_cast<unsigned char>(bytes.empty() ? 0xFF : bytes[0]);
  const size_t length = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC0 ? 2
                                       : 0;
  if (length == 0 || length != bytes.size()) return std::nullopt;
  // The shifted mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

// Converts; each input character the target lacks goes to `lost` with its
// bytes (an incomplete or invalid input sequence one byte at a time).
template <typename Lost>
std::string convert(std::string_view in, const char* to, const char* from, Lost&& lost) {
  IconvHandle cd = openConverter(to, from);
  std::string out;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[4096];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const size_t rc = iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
    // iconv moves src and dst forward even when it stops early, so what it wrote is kept before
    // the result is looked at.
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (rc != static_cast<size_t>(-1)) break;
    // Only the buffer was full; the next round goes on from the advanced src with the buffer empty
    // again.
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: a character without a place in the target, or a
    // broken sequence. Skip one whole UTF-8 character when the source is
    // UTF-8, else one byte.
    size_t skip = 1;
    if (std::string_view(from) == "UTF-8") {
      const auto lead = static_cast<unsigned char>(*src);
      skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      // A character cut off at the end of the input must not take srcLeft below zero, where it
      // would wrap.
      if (skip > srcLeft) skip = srcLeft;
    }
    lost(out, std::string_view(src, skip));
    src += skip;
    srcLeft -= skip;
    // Puts the descriptor back in its initial state before conversion resumes after the skipped
    // bytes.
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

void question(std::string& out, std::string_view) { out += '?'; }

int digitValue(char ch, bool hex) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  // Setting bit 0x20 folds 'A'-'F' onto 'a'-'f', so "F" and "f" both give 15.
  const char lower = static_cast<char>(ch | 0x20);
  if (hex && lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace

std::string utf8ToCp1251(std::string_view utf8) {
  return convert(utf8, "CP1251", "UTF-8", question);
}

std::string cp1251ToUtf8(std::string_view cp1251) {
  return convert(cp1251, "UTF-8", "CP1251", question);
}

std::string utf8ToCp1251Form(std::string_view utf8) {
  return convert(utf8, "CP1251", "UTF-8", [](std::string& out, std::string_view lost) {
    // For "ö" the lost bytes 0xC3 0xB6 decode to 246 and give "&#246;"; bytes that form no whole
    // character give "?".
    const auto c = codePointOf(lost);
    out += c ? "&#" + std::to_string(static_cast<unsigned long>(*c)) + ";" : std::string("?");
  });
}

std::string decodeNumericReferences(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    if (utf8.substr(i, 2) == "&#") {
      size_t at = i + 2;
      const bool hex = at < utf8.size() && (utf8[at] == 'x' || utf8[at] == 'X');
      if (hex) ++at;
      const size_t digits = at;
      unsigned long value = 0;
      // Eight digits reach past U+10FFFF either way; more name nothing.
      while (at < utf8.size() && at - digits < 8 && digitValue(utf8[at], hex) >= 0) {
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digitValue(utf8[at], hex));
        ++at;
      }
      // Needs at least one digit and the closing semicolon. A ninth digit fails here, because the
      // loop stopped in front of it and it is not a semicolon.
      if (at > digits && at < utf8.size() && utf8[at] == ';' && value > 0 && value <= 0x10FFFF &&
          (value < 0xD800 || value > 0xDFFF)) {
        appendUtf8(out, static_cast<char32_t>(value));
        // Scanning resumes after the semicolon, so decoded text is never decoded again:
        // "&#38;#246;" becomes the literal "&#246;".
        i = at + 1;
        continue;
      }
    }
    // A rejected reference loses nothing: its "&" is copied and the scan goes on from the "#".
    out += utf8[i++];
  }
  return out;
}

std::string lowerCp1251(std::string_view cp1251) {
  std::string out(cp1251);
  for (char& ch : out) {
    const auto b = static_cast<unsigned char>(ch);
    // In both ranges the lower-case letter lies 0x20 higher: 0x41 becomes 0x61, and 0xC0 becomes
    // 0xE0. Ё lies outside them and is only 0x10 from its small form, hence its own branch.
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) {
      ch = static_cast<char>(b + 0x20);
    } else if (b == 0xA8) {  // Ё
      ch = static_cast<char>(0xB8);
    }
  }
  return out;
}

}  // namespace kalvora::demo
