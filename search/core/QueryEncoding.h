#pragma once
// The search text as the service's query wants it.
#include <string>
#include <string_view>

namespace kalvora {

// Percent-encodes `text` (bytes in the ANSI code page): each byte but "|"
// becomes `separator` + its upper-case hex value (at least `digits` digits),
// with spaces and control characters trimmed from both ends of the result
// after every such byte; then every space becomes "%" and one "%" goes in
// front. With (1, " ") every byte is "%" + hex (one digit below 16), "|"
// stays as is, and a leading "|" keeps a lone "%" before it: "|a" -> "%|%61".
std::string EncodeQuery(std::string_view text, int digits, std::string_view separator);

// The search text (UTF-8) as the page's q: in the ANSI code page, a letter
// it lacks written as the numeric reference a browser would send from a
// form of such a page ("Bj&#246;rk"), then every byte encoded as above.
std::string SearchQueryText(std::string_view utf8);

}  // namespace kalvora
