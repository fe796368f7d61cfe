#pragma once
// "%XX" escapes for URLs, queries and HTML forms. Each encoder keeps its own
// set of characters as they are; the escape is the same for all of them.
#include <optional>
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

// The inverse of PercentEncode with SpaceAs::Escape, for files of our own:
// nothing unless every byte `keep` takes stands as itself and every other
// one comes as an escape with upper-case digits, so that only text the
// encoder could have written is read.
std::optional<std::string> PercentDecodeExact(std::string_view text, bool (*keep)(unsigned char));

// What the program's own small files keep unescaped: printable ASCII but
// the space and "%", so that a value is one word of one line.
bool KeptInOwnFile(unsigned char byte);

}  // namespace kalvora
