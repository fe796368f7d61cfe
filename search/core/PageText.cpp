#include "search/core/PageText.h"

#include <algorithm>

#include "base/Trim.h"

namespace kalvora {
namespace {

bool IsSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string TrimControl(std::string_view text) { return std::string(Trim(text, IsSpaceOrControl)); }

std::string ExtractBetween(std::string_view text, std::string_view startMarker,
                           std::string_view endMarker) {
  if (!startMarker.empty()) {
    const size_t at = text.find(startMarker);
    if (at != std::string_view::npos) text.remove_prefix(at + startMarker.size());
  }
  if (!endMarker.empty()) {
    const size_t at = text.find(endMarker);
    if (at != std::string_view::npos) text = text.substr(0, at);
  }
  return std::string(text);
}

std::string NthField(std::string_view text, int index, std::string_view separator) {
  if (separator.empty()) return TrimControl(text);
  // The list gets a closing separator, so its last field ends like the others.
  for (int skipped = 1; skipped < index; ++skipped) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) return {};
    text.remove_prefix(at + separator.size());
  }
  return TrimControl(text.substr(0, std::min(text.find(separator), text.size())));
}

std::string StripTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inTag = false;
  for (const char c : text) {
    if (inTag) {
      if (c == '>') inTag = false;
    } else if (c == '<') {
      inTag = true;
    } else {
      out += c;
    }
  }
  return out;
}

std::string RemoveEntities(std::string_view text) {
  std::string out(text);
  const auto passes = std::count(out.begin(), out.end(), ';');
  for (long pass = 0; pass < passes; ++pass) {
    const size_t amp = out.find('&');
    const size_t semi = out.find(';');
    // Nothing changes once the first ";" is ahead of every "&": stop there.
    if (amp == std::string::npos || semi == std::string::npos || amp > semi) break;
    out.erase(amp, semi - amp + 1);
  }
  return out;
}

}  // namespace kalvora
