#pragma once
// The file-name stem of a downloaded track, made from the track's name.
#include <string>

namespace kalvora {

// Removes, one after the other, every ":", '"', "?", "\", "/", "*", "<", "|"
// and ">": the characters a Windows file name may not hold. Nothing is put
// in their place.
std::string HTMLtoANSI(std::string str);

// HTMLtoANSI, then cut to its first 246 UTF-16 code units, so that the
// stem, ".mp3" and the folder still fit the platform's name limits. Text is
// UTF-8; a character outside the Basic Multilingual Plane counts two units
// and is left out whole when only one unit of it would fit.
std::string filterFileName(const std::string& name);

}  // namespace kalvora
