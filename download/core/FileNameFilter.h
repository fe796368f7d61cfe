#pragma once
// The file-name stem of a downloaded track, made from the track's name.
#include <string>

namespace kalvora {

// Removes, one after the other, every ":", '"', "?", "\", "/", "*", "<", "|"
// and ">": the characters a Windows file name may not hold. Nothing is put
// in their place.
std::string HTMLtoANSI(std::string str);

// HTMLtoANSI without control characters (NUL to U+001F and U+007F), then
// cut to its first 246 UTF-16 code units and to at most 246 bytes, so that
// the stem, ".mp3" and the folder still fit the platform's name limits and
// stem + ".mp3.part" fits the 255 bytes a Linux name may have. Text is UTF-8;
// a character is never split: one outside the Basic Multilingual Plane
// counts two units and is left out whole when only one unit of it would fit,
// and a character whose bytes would not all fit is left out whole.
std::string filterFileName(const std::string& name);

}  // namespace kalvora
