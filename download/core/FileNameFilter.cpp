#include "download/core/FileNameFilter.h"

#include <algorithm>
#include <string_view>

#include "base/Utf8.h"

namespace kalvora {
namespace {

constexpr size_t kMaxStemUnits = 246;
// Linux allows 255 bytes a name, and the longest name made of a stem is
// the part file's: stem + ".mp3.part".
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kMaxStemBytes = kMaxNameBytes - (sizeof(".mp3.part") - 1);

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// Length in bytes of the UTF-8 sequence starting at `lead`, and the UTF-16
// units it stands for. A byte that starts no valid sequence counts as one
// unit on its own, as a decoder would turn it into one replacement character.
struct Sequence {
  size_t bytes;
  size_t units;
};

Sequence SequenceAt(std::string_view text, size_t at) {
  // Leads below 0xC2 would only spell overlong forms, above 0xF4 code
  // points beyond Unicode.
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t bytes = lead >= 0xC2 && lead <= 0xF4 ? Utf8SequenceAt(text, at) : 0;
  if (bytes == 0) return {1, 1};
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
  // A NUL would end the name early on its way to the system; the other
  // control characters make names no one can type or see.
  stem.erase(std::remove_if(stem.begin(), stem.end(), IsControl), stem.end());
  size_t units = 0;
  size_t at = 0;
  while (at < stem.size()) {
    const Sequence next = SequenceAt(stem, at);
    if (units + next.units > kMaxStemUnits || at + next.bytes > kMaxStemBytes) break;
    units += next.units;
    at += next.bytes;
  }
  stem.resize(at);
  return stem;
}

}  // namespace kalvora
