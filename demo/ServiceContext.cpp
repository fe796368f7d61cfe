/*
 * Builds the state that the handlers share, and serves filler bytes of any length by repeating one
 * 1 MiB pattern.
 */
#include "demo/ServiceContext.h"

#include <algorithm>
#include <cstring>

namespace kalvora::demo {
namespace {

constexpr std::size_t kBlobPatternSize = 1 << 20;

std::vector<char> makeBlobPattern() {
  std::vector<char> pattern(kBlobPatternSize);
  // The fixed seed gives the same bytes on every run; it must not be zero, or the shifts and xors
  // would yield only zeros.
  std::uint64_t x = 0x2545F4914F6CDD1Dull;
  for (char& byte : pattern) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    byte = static_cast<char>(x & 0xFF);
  }
  return pattern;
}

}  // namespace

// Members are initialised in the header's order, so options must stay declared first: the others
// read it, not the moved-from opts. The comma expression creates the state directory before the
// log gets its path.
ServiceContext::ServiceContext(Options opts)
    : options(std::move(opts)),
      catalogue(options.tracks),
      log((std::filesystem::create_directories(options.stateDir),
           options.stateDir / "requests.jsonl")),
      synth(options.cacheDir ? *options.cacheDir : options.stateDir / "mp3-cache"),
      blobPattern_(makeBlobPattern()) {
  if (options.signKey) signer = std::make_unique<Ed25519Signer>(*options.signKey);
}

void ServiceContext::readBlob(std::uint64_t offset, char* out, std::size_t length) const {
  while (length > 0) {
    const std::size_t within = static_cast<std::size_t>(offset % blobPattern_.size());
    // A copy stops at the pattern's end: 10 bytes from offset 1048570 are 6, then 4 from its
    // start.
    const std::size_t chunk = std::min(length, blobPattern_.size() - within);
    std::memcpy(out, blobPattern_.data() + within, chunk);
    out += chunk;
    offset += chunk;
    length -= chunk;
  }
}

}  // namespace kalvora::demo
