/*
 * Computes MD5 digests through the libcrypto table and turns them into text. FileDigest opens a
 * file and passes it to StreamDigest, which measures the stream, reads it in blocks and gives the
 * caller's position back; SelfDigest does the same for the running program. Failures here are
 * reported as EDigestError, apart from a libcrypto that cannot be loaded, where the exception from
 * Crypto passes through.
 */
#include "upkeep/core/FileDigest.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <fstream>

#include "base/AsciiCase.h"
#include "base/HexText.h"
#include "upkeep/core/OpenSslHandles.h"

namespace kalvora {
namespace {

constexpr std::streamsize kBlockSize = 4096;

// Puts the stream back where the caller had it, however the digest ends.
class PositionKeeper {
 public:
  PositionKeeper(std::istream& stream, std::streampos position)
      : stream_(stream), position_(position) {}
  ~PositionKeeper() {
    // The last read usually leaves eofbit and failbit set, and seekg does nothing on a failed
    // stream, so the flags go first.
    stream_.clear();
    stream_.seekg(position_);
  }
  PositionKeeper(const PositionKeeper&) = delete;
  PositionKeeper& operator=(const PositionKeeper&) = delete;

 private:
  std::istream& stream_;
  std::streampos position_;
};

}  // namespace

Digest StreamDigest(std::istream& stream) {
  const CryptoLibrary& crypto = Crypto();
  MdContext context(crypto.EVP_MD_CTX_new());
  if (!context || crypto.EVP_DigestInit_ex(context.get(), crypto.EVP_md5(), nullptr) != 1) {
    throw EDigestError("MD5 is not available");
  }
  // A stream read to its end carries eofbit, which would fail every seek.
  if (!stream.bad()) stream.clear();
  const std::streampos position = stream.tellg();
  if (position == std::streampos(-1)) throw EDigestError("The stream cannot be read");
  // Created only once the position is known; from here on every return and every throw restores
  // it.
  PositionKeeper keeper(stream, position);

  stream.seekg(0, std::ios::end);
  const std::streamoff size = stream.tellg();
  stream.seekg(0, std::ios::beg);
  if (!stream || size < 0) throw EDigestError("The stream cannot be read");

  char block[kBlockSize];
  std::streamoff total = 0;
  while (total < size) {
    stream.read(block, kBlockSize);
    // A short last block sets failbit yet still delivers its bytes, so the count decides and not
    // the stream's state: 5000 bytes arrive as 4096 and then 904.
    const std::streamsize got = stream.gcount();
    if (stream.bad()) throw EDigestError("Read error");
    if (got <= 0) break;
    crypto.EVP_DigestUpdate(context.get(), block, static_cast<size_t>(got));
    total += got;
  }

  Digest digest{};
  unsigned int length = 0;
  if (crypto.EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 ||
      length != digest.size()) {
    throw EDigestError("MD5 failed");
  }
  return digest;
}

std::string DigestToHex(const Digest& digest) { return HexBytes(digest); }

std::string FileDigest(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw EDigestError("Cannot open file \"" + file.string() + "\"");
  return DigestToHex(StreamDigest(stream));
}

std::filesystem::path SelfExecutablePath() {
#ifdef _WIN32
  std::wstring buffer(260, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) throw EDigestError("The program's own file cannot be found");
    // When the path does not fit, the call returns the full buffer size, so only a smaller length
    // means a complete path. Otherwise the buffer doubles, from 260 to 520 and so on.
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
#else
  std::error_code ec;
  // The error_code form keeps a filesystem_error from escaping, so callers see EDigestError alone.
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw EDigestError("The program's own file cannot be found");
  return path;
#endif
}

std::string SelfDigest() {
  // Opening the link itself reaches the running file even if it was
  // replaced or renamed since the start.
#ifdef _WIN32
  return FileDigest(SelfExecutablePath());
#else
  return FileDigest("/proc/self/exe");
#endif
}

bool SameDigestText(std::string_view a, std::string_view b) { return SameIgnoringAsciiCase(a, b); }

}  // namespace kalvora
