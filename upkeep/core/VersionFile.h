#pragma once
// The maker's version file: line 1 the digest of the newest program file,
// line 2 the version's name, line 3 the file's URL, line 4 the file's
// Ed25519 signature (base64). Older readers stop after line 3.
#include <cstddef>

namespace kalvora {

inline constexpr const char* kVersionFilePath = "/version_2";

enum VersionLine : size_t {
  kDigestLine = 0,
  kVersionNameLine = 1,
  kFileUrlLine = 2,
  kSignatureLine = 3
};

// Its lines are split with SplitLines (app/core/TextLines.h).

}  // namespace kalvora
