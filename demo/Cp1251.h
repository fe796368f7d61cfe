#pragma once
// Windows-1251 is the service's code page: queries arrive in it and pages
// go out in it, while the demo keeps its own texts in UTF-8.
#include <string>
#include <string_view>

namespace kalvora::demo {

// Characters the code page lacks become "?".
std::string utf8ToCp1251(std::string_view utf8);
std::string cp1251ToUtf8(std::string_view cp1251);

// Lower case for Latin and Cyrillic letters of Windows-1251 (Ё included);
// other bytes stay as they are.
std::string lowerCp1251(std::string_view cp1251);

}  // namespace kalvora::demo
