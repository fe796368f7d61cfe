#include "download/core/FileNameFilter.h"

#include <algorithm>
#include <string_view>

namespace kalvora {
namespace {

constexpr size_t kMaxStemUnits = 246;

// Length in bytes of the UTF-8 sequence starting at `lead`, and the UTF-16
// units it stands for. A byte that starts no valid sequence counts as one
// unit on its own, as a decoder would turn it into one replacement character.
struct Sequence {
  size_t bytes;
  size_t units;
};

Sequence SequenceAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t bytes = 1;
  if (lead >= 0xF0 && lead <= 0xF4) {
    bytes = 4;
  } else if (lead >= 0xE0) {
    bytes = 3;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    bytes = 2;
  }
  if (bytes == 1 || at + bytes > text.size()) return {1, 1};
  for (size_t i = 1; i < bytes; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return {1, 1};
  }
  return {bytes, bytes == 4 ? 2u : 1u};
}

}  // namespace

std::string HTMLtoANSI(std::string str) {
  for (const char removed : {':', '"', '?', '\\', '/', '*', '<', '|', '>'}) {
    str.erase(std::remove(str.begin(), str.end(), removed), str.end());
  }
  return str;
}

std::string filterFileName(const std::string& name) {
  std::string stem = HTMLtoANSI(name);
  size_t units = 0;
  size_t at = 0;
  while (at < stem.size()) {
    const Sequence next = SequenceAt(stem, at);
    if (units + next.units > kMaxStemUnits) break;
    units += next.units;
    at += next.bytes;
  }
  stem.resize(at);
  return stem;
}

}  // namespace kalvora
