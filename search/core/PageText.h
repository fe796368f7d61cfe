#pragma once
// Text cutting used on the service's result pages. Texts are UTF-8; the
// markers are plain text, so byte positions are found the same way as
// character positions would be.
#include <string>
#include <string_view>

namespace kalvora {

// A space or a control character: a byte of value 32 or less.
bool IsSpaceOrControl(char c);

// Removes spaces and control characters (codes up to 32) from both ends.
std::string TrimControl(std::string_view text);

// The text after the first `startMarker` and before the first `endMarker`
// that follows it. An empty marker cuts nothing on its side, and so does a
// marker that does not occur: a name line that lacks its opening pair keeps
// its first letter instead of losing it to an off-by-one cut.
std::string ExtractBetween(std::string_view text, std::string_view startMarker,
                           std::string_view endMarker);

// Field `index` (from 1) of a `separator`-separated list, trimmed as by
// TrimControl; empty when the list has fewer fields.
std::string NthField(std::string_view text, int index, std::string_view separator);

// The text without its tags; a tag runs from "<" through the next ">", or
// through the end of the text when it is left open.
std::string StripTags(std::string_view text);

// Character references made characters: "&amp;", "&#39;", "&#x27;" and the
// other named references of HTML 4. What is not a whole reference (no ";",
// no digits, an unknown name) stays as written, and a decoded "&" starts
// nothing: "&amp;lt;" is "&lt;". A number naming no character (0, a
// surrogate, past U+10FFFF) gives U+FFFD. One pass over the text.
std::string DecodeEntities(std::string_view text);

}  // namespace kalvora
