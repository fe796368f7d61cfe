#include "search/core/PageText.h"

#include "base/Trim.h"

namespace kalvora {
bool IsSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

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
  // Each deletion leaves no "&" and no ";" ahead of where it cut, so the
  // next one is looked for only after it: one pass over the text.
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (;;) {
    const size_t semi = text.find(';', from);
    if (semi == std::string_view::npos) break;
    const size_t amp = text.find('&', from);
    if (amp == std::string_view::npos || amp > semi) break;
    out.append(text, from, amp - from);
    from = semi + 1;
  }
  out.append(text, from);
  return out;
}

}  // namespace kalvora
