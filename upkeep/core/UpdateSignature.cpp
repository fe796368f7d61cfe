/*
 * Checks that a file was signed with the private half of a given Ed25519 key. CheckFileSignature
 * reads the file and passes its bytes to CheckSignature, which decodes key and signature through
 * DecodeBase64, builds the key with PublicKeyOf and lets OpenSSL judge. Bad key or signature text
 * comes back as a SignatureCheck value, while an unreadable file is thrown as an EDigestError.
 */
#include "upkeep/core/UpdateSignature.h"

#include "base/Trim.h"
#include "base/WholeFile.h"
#include "upkeep/core/FileDigest.h"
#include "upkeep/core/OpenSslHandles.h"

namespace kalvora {
namespace {

constexpr size_t kRawKeySize = 32;
constexpr size_t kSignatureSize = 64;

PKey PublicKeyOf(const std::string& bytes) {
  const CryptoLibrary& crypto = Crypto();
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // The length tells the two forms apart: 32 bytes are the raw key, other lengths are parsed as
  // DER.
  if (bytes.size() == kRawKeySize) {
    return PKey(crypto.EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, data, bytes.size()));
  }
  const unsigned char* cursor = data;
  PKey key(crypto.d2i_PUBKEY(nullptr, &cursor, static_cast<long>(bytes.size())));
  // d2i_PUBKEY moves the cursor past what it parsed, so a cursor short of the end means trailing
  // bytes. Keys of other algorithms parse too, hence the type test.
  if (!key || cursor != data + bytes.size() ||
      crypto.EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
    return nullptr;
  return key;
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string input;
  for (const char c : text) {
    if (!IsBlank(c)) input += c;
  }
  // The decoder wants whole groups of four.
  while (input.size() % 4 != 0) input += '=';
  const CryptoLibrary& crypto = Crypto();
  EncodeContext context(crypto.EVP_ENCODE_CTX_new());
  if (!context) return std::nullopt;
  crypto.EVP_DecodeInit(context.get());
  // Four characters give at most three bytes: the 88 characters of a 64-byte signature reserve 69
  // bytes, of which 64 are kept.
  std::string out(input.size() / 4 * 3 + 3, '\0');
  auto* target = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  // The result is 0 once padding has ended the data and 1 otherwise, both good; a negative one
  // means the text is not base64.
  if (crypto.EVP_DecodeUpdate(context.get(), target, &written,
                              reinterpret_cast<const unsigned char*>(input.data()),
                              static_cast<int>(input.size())) < 0) {
    return std::nullopt;
  }
  int tail = 0;
  if (crypto.EVP_DecodeFinal(context.get(), target + written, &tail) < 0) return std::nullopt;
  out.resize(static_cast<size_t>(written + tail));
  return out;
}

SignatureCheck CheckSignature(std::string_view data, std::string_view signature,
                              std::string_view publicKey) {
  // The key is judged before the signature, so a missing key is what gets reported when both are
  // missing.
  if (TrimBlanks(publicKey).empty()) return SignatureCheck::NoKey;
  const std::optional<std::string> keyBytes = DecodeBase64(publicKey);
  if (!keyBytes) return SignatureCheck::BadKey;
  const PKey key = PublicKeyOf(*keyBytes);
  if (!key) return SignatureCheck::BadKey;

  if (TrimBlanks(signature).empty()) return SignatureCheck::NoSignature;
  const std::optional<std::string> signatureBytes = DecodeBase64(signature);
  if (!signatureBytes || signatureBytes->size() != kSignatureSize) return SignatureCheck::Invalid;

  const CryptoLibrary& crypto = Crypto();
  MdContext context(crypto.EVP_MD_CTX_new());
  // Ed25519 has its hash built in, so Init must be given no digest.
  if (!context ||
      crypto.EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return SignatureCheck::Invalid;
  }
  const int verdict = crypto.EVP_DigestVerify(
      context.get(), reinterpret_cast<const unsigned char*>(signatureBytes->data()),
      signatureBytes->size(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
  // A mismatch gives 0 and other errors may give a negative value, so the test is for exactly 1.
  return verdict == 1 ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

SignatureCheck CheckFileSignature(const std::filesystem::path& file, std::string_view signature,
                                  std::string_view publicKey) {
  // Ed25519 signs the message itself, not a running hash of it, so the
  // whole file is read; a program file is a few megabytes.
  const FileContent content = ReadFileContent(file);
  switch (content.status) {
    case FileContent::Status::Read:
      return CheckSignature(content.bytes, signature, publicKey);
    case FileContent::Status::CannotRead:
      throw EDigestError("Read error");
    case FileContent::Status::Missing:
    case FileContent::Status::CannotOpen:
      break;
  }
  throw EDigestError("Cannot open file \"" + file.string() + "\"");
}

}  // namespace kalvora
