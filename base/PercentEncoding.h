#pragma once
// "%XX" escapes for URLs, queries and HTML forms. Each encoder keeps its own
// set of characters as they are; the escape is the same for all of them.
#include <string>
#include <string_view>

namespace kalvora {

// "%" and the byte's two upper-case hexadecimal digits.
void AppendPercentEscape(std::string& out, unsigned char byte);

enum class SpaceAs { Escape, Plus };

// `text` with every byte that `keep` refuses escaped. With SpaceAs::Plus a
// space that `keep` refuses becomes "+" instead, as in an HTML form body.
std::string PercentEncode(std::string_view text, bool (*keep)(unsigned char),
                          SpaceAs space = SpaceAs::Escape);

}  // namespace kalvora
