/*
 * Wraps OpenSSL for tests that sign and check data, with small helpers for base64, MD5 and whole
 * files. A pair from makeEd25519KeyPair goes as PEM text into signEd25519Base64 and verifyEd25519,
 * which parse the key anew, so no OpenSSL object outlives a call. Signing gives base64 but
 * verifying takes the raw bytes, so base64Decode belongs between the two.
 */
#include "tests/support/TestKeys.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kalvora::test {
namespace {

// One deleter for four OpenSSL types: overload resolution picks the matching free function, so
// Owned needs only the type.
struct Free {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
  void operator()(BIO* bio) const { BIO_free(bio); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;

// The pointer leads into the BIO's own memory, so the text is copied while the BIO is alive.
std::string bioText(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(length));
}

std::string base64Encode(const unsigned char* data, size_t size) {
  // Each started group of 3 bytes takes 4 characters, plus the NUL that EVP_EncodeBlock appends: a
  // 32-byte key needs 4 * 11 + 1 = 45 bytes, and the returned length is 44.
  std::vector<unsigned char> out(4 * ((size + 2) / 3) + 1);
  const int length = EVP_EncodeBlock(out.data(), data, static_cast<int>(size));
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(length));
}

}  // namespace

Ed25519KeyPair makeEd25519KeyPair() {
  Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
  // Must start as null: key generation then allocates the key itself, and Owned takes it over
  // below.
  EVP_PKEY* raw = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
    throw std::runtime_error("Ed25519 key generation failed");
  }
  Owned<EVP_PKEY> key(raw);
  Ed25519KeyPair pair;
  Owned<BIO> priv(BIO_new(BIO_s_mem()));
  Owned<BIO> pub(BIO_new(BIO_s_mem()));
  if (!priv || !pub ||
      PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1) {
    throw std::runtime_error("writing the Ed25519 key failed");
  }
  pair.privatePem = bioText(priv.get());
  pair.publicPem = bioText(pub.get());
  unsigned char rawPublic[32];
  // Going in, the room in the buffer; coming out, the bytes written.
  size_t rawLength = sizeof rawPublic;
  if (EVP_PKEY_get_raw_public_key(key.get(), rawPublic, &rawLength) != 1) {
    throw std::runtime_error("reading the raw Ed25519 public key failed");
  }
  pair.publicBase64 = base64Encode(rawPublic, rawLength);
  return pair;
}

// The digest passed is null because Ed25519 does its own hashing, and it takes the message in one
// call instead of in updates.
std::string signEd25519Base64(const std::string& privatePem, std::string_view data) {
  Owned<BIO> bio(BIO_new_mem_buf(privatePem.data(), static_cast<int>(privatePem.size())));
  Owned<EVP_PKEY> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
  unsigned char signature[64];
  size_t length = sizeof signature;
  if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &length,
                     reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
    throw std::runtime_error("Ed25519 signing failed");
  }
  return base64Encode(signature, length);
}

// A signature that does not match, or has the wrong length, gives false; an unreadable key throws,
// so a broken setup is not mistaken for a bad signature.
bool verifyEd25519(const std::string& publicPem, std::string_view data,
                   std::string_view signature) {
  Owned<BIO> bio(BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size())));
  Owned<EVP_PKEY> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
  if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    throw std::runtime_error("cannot start an Ed25519 verification");
  }
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                          data.size()) == 1;
}

std::string base64Decode(std::string_view text) {
  std::vector<unsigned char> out(3 * (text.size() / 4) + 3);
  const int length =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (length < 0 || text.size() % 4 != 0) throw std::invalid_argument("not base64");
  // EVP_DecodeBlock counts padding as zero bytes: "QQ==" gives length 3, and taking off 2 leaves
  // the single byte "A".
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  return std::string(reinterpret_cast<const char*>(out.data()),
                     static_cast<size_t>(length) - padding);
}

std::string md5HexUpper(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 failed");
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first, so byte 0xAF becomes "AF"; MD5's 16 bytes give 32 digits.
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Unlike in readRequestLog, a missing file is an error here, while an empty one gives an empty
  // string.
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace kalvora::test
