#include "upkeep/core/UpdateSignature.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "upkeep/core/FileDigest.h"

namespace kalvora {
namespace {

constexpr size_t kRawKeySize = 32;
constexpr size_t kSignatureSize = 64;

struct EncodeContextFree {
  void operator()(EVP_ENCODE_CTX* context) const { EVP_ENCODE_CTX_free(context); }
};
struct PKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

PKey PublicKeyOf(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() == kRawKeySize) {
    return PKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, data, bytes.size()));
  }
  const unsigned char* cursor = data;
  PKey key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(bytes.size())));
  if (!key || cursor != data + bytes.size() || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  return key;
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string input;
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') input += c;
  }
  // The decoder wants whole groups of four.
  while (input.size() % 4 != 0) input += '=';
  std::unique_ptr<EVP_ENCODE_CTX, EncodeContextFree> context(EVP_ENCODE_CTX_new());
  if (!context) return std::nullopt;
  EVP_DecodeInit(context.get());
  std::string out(input.size() / 4 * 3 + 3, '\0');
  auto* target = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  if (EVP_DecodeUpdate(context.get(), target, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) < 0) {
    return std::nullopt;
  }
  int tail = 0;
  if (EVP_DecodeFinal(context.get(), target + written, &tail) < 0) return std::nullopt;
  out.resize(static_cast<size_t>(written + tail));
  return out;
}

SignatureCheck CheckSignature(std::string_view data, std::string_view signature, std::string_view publicKey) {
  if (Trim(publicKey).empty()) return SignatureCheck::NoKey;
  const std::optional<std::string> keyBytes = DecodeBase64(publicKey);
  if (!keyBytes) return SignatureCheck::BadKey;
  const PKey key = PublicKeyOf(*keyBytes);
  if (!key) return SignatureCheck::BadKey;

  if (Trim(signature).empty()) return SignatureCheck::NoSignature;
  const std::optional<std::string> signatureBytes = DecodeBase64(signature);
  if (!signatureBytes || signatureBytes->size() != kSignatureSize) return SignatureCheck::Invalid;

  std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return SignatureCheck::Invalid;
  }
  const int verdict =
      EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signatureBytes->data()),
                       signatureBytes->size(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return verdict == 1 ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

SignatureCheck CheckFileSignature(const std::filesystem::path& file, std::string_view signature,
                                  std::string_view publicKey) {
  // Ed25519 signs the message itself, not a running hash of it, so the
  // whole file is read; a program file is a few megabytes.
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw EDigestError("Cannot open file \"" + file.string() + "\"");
  const std::string data((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) throw EDigestError("Read error");
  return CheckSignature(data, signature, publicKey);
}

}  // namespace kalvora
