#include "search/core/PageText.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/Trim.h"
#include "base/Utf8.h"
#include "search/core/HtmlEntities.h"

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

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
int HexDigitValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

using Reference = std::optional<std::pair<char32_t, size_t>>;

// A numeric reference whose digits (after "&#" or "&#x") start at
// `text[i]`: its character and the length from `at` up to and with its ";".
Reference NumericReferenceAt(std::string_view text, size_t at, size_t i) {
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const size_t digits = i;
  const char32_t base = hex ? 16 : 10;
  // Past U+10FFFF nothing is a character; the value stops growing there,
  // however many digits a hostile page sends.
  char32_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = hex ? HexDigitValue(text[i]) : (IsAsciiDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) break;
    value = std::min<char32_t>(value * base + static_cast<char32_t>(digit), 0x110000);
  }
  if (i == digits || i >= text.size() || text[i] != ';') return std::nullopt;
  return std::pair{value == 0 ? char32_t{0xFFFD} : value, i + 1 - at};
}

// A named reference whose name starts at `text[name]`.
Reference NamedReferenceAt(std::string_view text, size_t at, size_t name) {
  size_t i = name;
  while (i < text.size() && i - name <= kLongestEntityName && IsAsciiAlnum(text[i])) ++i;
  if (i == name || i >= text.size() || text[i] != ';') return std::nullopt;
  const auto codePoint = NamedEntityCodePoint(text.substr(name, i - name));
  if (!codePoint) return std::nullopt;
  return std::pair{*codePoint, i + 1 - at};
}

// The reference that starts at the "&" at `text[at]`: its character and
// the length up to and with its ";", or nothing.
Reference ReferenceAt(std::string_view text, size_t at) {
  const size_t i = at + 1;
  if (i < text.size() && text[i] == '#') return NumericReferenceAt(text, at, i + 1);
  return NamedReferenceAt(text, at, i);
}

}  // namespace

std::string DecodeEntities(std::string_view text) {
  // Each "&" is looked at once; a reference's letters or digits, at most a
  // run up to the next non-digit, are read again only when it fails, as the
  // plain text they then are.
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (;;) {
    const size_t amp = text.find('&', from);
    if (amp == std::string_view::npos) break;
    out.append(text, from, amp - from);
    if (const auto reference = ReferenceAt(text, amp)) {
      AppendUtf8(out, reference->first);
      from = amp + reference->second;
    } else {
      out += '&';
      from = amp + 1;
    }
  }
  out.append(text, from);
  return out;
}

}  // namespace kalvora
