#include "base/SizeText.h"

namespace kalvora {

std::string MegabytesText(int64_t bytes) {
  // Whole arithmetic in hundredths of a MiB: the third decimal alone decides
  // the rounding, with no binary fraction in the way (0.125 gives 0.13), and
  // no floating-point formatting lets a locale put a comma into the text.
  const bool negative = bytes < 0;
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
  // Whole MiB apart from the rest, so that no count within 64 bits
  // overflows when taken a hundredfold.
  constexpr uint64_t kMiB = 1024 * 1024;
  const uint64_t hundredths = magnitude / kMiB * 100 + (magnitude % kMiB * 100 + kMiB / 2) / kMiB;
  const uint64_t fraction = hundredths % 100;
  std::string text = negative && hundredths != 0 ? "-" : "";
  text += std::to_string(hundredths / 100);
  text += '.';
  text += static_cast<char>('0' + fraction / 10);
  text += static_cast<char>('0' + fraction % 10);
  return text;
}

}  // namespace kalvora
