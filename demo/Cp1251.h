#pragma once
// Windows-1251 is the service's code page: queries arrive in it and pages
// go out in it, while the demo keeps its own texts in UTF-8.
#include <string>
#include <string_view>

namespace kalvora::demo {

// Characters the code page lacks become "?".
std::string utf8ToCp1251(std::string_view utf8);
std::string cp1251ToUtf8(std::string_view cp1251);

// The form a browser sends from a Windows-1251 page: a character the code
// page lacks becomes its decimal reference ("ö" -> "&#246;").
std::string utf8ToCp1251Form(std::string_view utf8);

// Numeric character references ("&#246;", "&#xF6;") decoded in UTF-8 text;
// anything else stays as written.
std::string decodeNumericReferences(std::string_view utf8);

// Lower case for Latin and Cyrillic letters of Windows-1251 (Ё included);
// other bytes stay as they are.
std::string lowerCp1251(std::string_view cp1251);

}  // namespace kalvora::demo
