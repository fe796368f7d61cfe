/*
 * Splits encoded name and value pairs and decodes text in three ways, which differ in how they
 * treat "+" and incomplete escapes. Splitting comes before decoding, so an encoded "&" or "="
 * (%26, %3D) inside a value does not cut it.
 */
#include "demo/UrlCoding.h"

namespace kalvora::demo {
namespace {

int hexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// "a=b=c&&d" gives ("a", "b=c") and ("d", ""): only the first "=" divides, empty pairs are
// skipped, and a name without "=" gets an empty value.
QueryPairs splitPairs(std::string_view text) {
  QueryPairs pairs;
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view pair = text.substr(start, end - start);
    if (!pair.empty()) {
      const size_t eq = pair.find('=');
      if (eq == std::string_view::npos) {
        pairs.emplace_back(std::string(pair), std::string());
      } else {
        pairs.emplace_back(std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1)));
      }
    }
    // After the last pair this is size() + 1, which ends the loop.
    start = end + 1;
  }
  return pairs;
}

}  // namespace

QueryPairs splitQuery(std::string_view target) {
  const size_t question = target.find('?');
  if (question == std::string_view::npos) return {};
  return splitPairs(target.substr(question + 1));
}

std::optional<std::string> queryValue(const QueryPairs& pairs, std::string_view name) {
  for (const auto& [key, value] : pairs) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "%41" becomes "A", while "%4" at the end and "%4G" are
    // copied unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string formDecode(std::string_view text) {
  std::string spaced(text);
  // "+" is replaced before the escapes are decoded; the other way round, a "%2B" meant as a plus
  // would turn into a space.
  for (char& ch : spaced) {
    if (ch == '+') ch = ' ';
  }
  return percentDecode(spaced);
}

std::string searchQueryDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '+') {
      out.push_back(' ');
    } else if (ch != '%') {
      out.push_back(ch);
    } else {
      int value = 0;
      int digits = 0;
      // Takes one or two digits, whichever are there: "%9%41" is byte 9 and "A". A raw hex digit
      // right after a one-digit escape is absorbed, so "%9a" is the single byte 0x9A.
      while (digits < 2 && i + 1 < text.size() && hexValue(text[i + 1]) >= 0) {
        value = value * 16 + hexValue(text[i + 1]);
        ++digits;
        ++i;
      }
      if (digits > 0) out.push_back(static_cast<char>(value));
    }
  }
  return out;
}

QueryPairs decodeFormFields(std::string_view body) {
  QueryPairs fields = splitPairs(body);
  // Each field is decoded in place, so order and repeated names are kept.
  for (auto& [key, value] : fields) {
    key = formDecode(key);
    value = formDecode(value);
  }
  return fields;
}

}  // namespace kalvora::demo
