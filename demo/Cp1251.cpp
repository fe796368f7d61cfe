#include "demo/Cp1251.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace kalvora::demo {
namespace {

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

IconvHandle openConverter(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  return IconvHandle(cd);
}

// Converts with one "?" for every input character the target lacks; an
// incomplete or invalid input sequence is skipped one byte at a time.
std::string convert(std::string_view in, const char* to, const char* from) {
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
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: a character without a place in the target, or a
    // broken sequence. Skip one whole UTF-8 character when the source is
    // UTF-8, else one byte.
    out.push_back('?');
    size_t skip = 1;
    if (std::string_view(from) == "UTF-8") {
      const auto lead = static_cast<unsigned char>(*src);
      skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (skip > srcLeft) skip = srcLeft;
    }
    src += skip;
    srcLeft -= skip;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace

std::string utf8ToCp1251(std::string_view utf8) { return convert(utf8, "CP1251", "UTF-8"); }

std::string cp1251ToUtf8(std::string_view cp1251) { return convert(cp1251, "UTF-8", "CP1251"); }

std::string lowerCp1251(std::string_view cp1251) {
  std::string out(cp1251);
  for (char& ch : out) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) {
      ch = static_cast<char>(b + 0x20);
    } else if (b == 0xA8) {  // Ё
      ch = static_cast<char>(0xB8);
    }
  }
  return out;
}

}  // namespace kalvora::demo
