#include "listen/core/Mp3Start.h"

#include <cstring>

namespace kalvora {

int64_t Id3v2Size(const char* data, int64_t size) {
  if (size < 10 || std::memcmp(data, "ID3", 3) != 0) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(data);
  // A version or revision of 255 is no tag to libmpg123, which then looks
  // for frames right behind it: the bytes such a header claims are the
  // decoder's, and must be looked at as frames are.
  if (b[3] == 0xFF || b[4] == 0xFF) return 0;
  if ((b[6] | b[7] | b[8] | b[9]) & 0x80) return 0;
  int64_t length =
      (int64_t{b[6]} << 21) | (int64_t{b[7]} << 14) | (int64_t{b[8]} << 7) | int64_t{b[9]};
  length += 10;
  if (b[5] & 0x10) length += 10;  // footer
  return length;
}

}  // namespace kalvora
