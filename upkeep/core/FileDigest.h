#pragma once
// MD5 digests of files: the update check, the test of a downloaded update
// and the "selfmd5" word all compare these.
#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kalvora {

using Digest = std::array<uint8_t, 16>;

// A file that cannot be opened or read.
class EDigestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The digest of the stream's whole content, read in 4096-byte blocks from
// its start. The stream's position is the same afterwards, also when a read
// fails (the error is then thrown).
Digest StreamDigest(std::istream& stream);

// 32 upper-case hexadecimal digits, bytes in digest order.
std::string DigestToHex(const Digest& digest);

// The digest text of a file, opened read-only.
std::string FileDigest(const std::filesystem::path& file);

// The full path of the running program's file.
std::filesystem::path SelfExecutablePath();

// The digest text of the running program's own file.
std::string SelfDigest();

// Two digest texts are the same digest when they differ at most in the case
// of their letters; anything around the digits makes them differ.
bool SameDigestText(std::string_view a, std::string_view b);

}  // namespace kalvora
