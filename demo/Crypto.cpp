/*
 * Wraps OpenSSL for MD5 digests, base64 text and Ed25519 signatures. The signer loads and checks
 * its key once, in the constructor, and sign() then uses it with a fresh context for each call.
 * Failures in hashing, key loading and signing are thrown as runtime_error, with smart pointers
 * releasing the OpenSSL objects on the way out.
 */
#include "demo/Crypto.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace kalvora::demo {
namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen() never reaches fclose().
struct FileClose {
  void operator()(FILE* file) const { std::fclose(file); }
};
struct MdContextFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

void Ed25519Signer::KeyFree::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

std::string md5Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 failed");
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0x3A gives "3A".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

std::string base64(std::string_view data) {
  // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock()
  // writes: 4 bytes of input need 8 + 1. The returned length leaves the NUL out.
  std::vector<unsigned char> out(4 * ((data.size() + 2) / 3) + 1);
  const int length =
      EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(data.size()));
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(length));
}

Ed25519Signer::Ed25519Signer(const std::filesystem::path& pemFile) {
  std::unique_ptr<FILE, FileClose> file(std::fopen(pemFile.c_str(), "rb"));
  if (!file) throw std::runtime_error("cannot open the signing key " + pemFile.string());
  key_.reset(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
  // The PEM reader accepts other key types too, so the type is checked separately.
  if (!key_ || EVP_PKEY_id(key_.get()) != EVP_PKEY_ED25519) {
    throw std::runtime_error("the signing key is not an Ed25519 private key in PEM");
  }
}

std::string Ed25519Signer::sign(std::string_view data) const {
  std::unique_ptr<EVP_MD_CTX, MdContextFree> ctx(EVP_MD_CTX_new());
  // No digest is named because Ed25519 does its own hashing; OpenSSL refuses one here.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1) {
    throw std::runtime_error("cannot start an Ed25519 signature");
  }
  size_t length = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  // With a null buffer this call only reports the length needed.
  if (EVP_DigestSign(ctx.get(), nullptr, &length, bytes, data.size()) != 1) {
    throw std::runtime_error("cannot size the Ed25519 signature");
  }
  std::string signature(length, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes,
                     data.size()) != 1) {
    throw std::runtime_error("Ed25519 signing failed");
  }
  signature.resize(length);
  return signature;
}

}  // namespace kalvora::demo
