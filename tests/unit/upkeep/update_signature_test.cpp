#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <fstream>
#include <memory>
#include <string>

#include "tests/unit/upkeep/TempFolder.h"
#include "upkeep/core/FileDigest.h"
#include "upkeep/core/UpdateSignature.h"

namespace kalvora {
namespace {

struct PKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PKeyContextFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct MdContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string Base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// A key pair made for the test run; no key is kept anywhere.
class KeyPair {
 public:
  KeyPair() {
    std::unique_ptr<EVP_PKEY_CTX, PKeyContextFree> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &key) != 1) {
      throw std::runtime_error("key generation failed");
    }
    key_.reset(key);
  }

  std::string RawPublicKey() const {
    std::string raw(32, '\0');
    size_t size = raw.size();
    EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()), &size);
    raw.resize(size);
    return Base64(raw);
  }

  std::string DerPublicKey() const {
    unsigned char* der = nullptr;
    const int size = i2d_PUBKEY(key_.get(), &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(size));
    OPENSSL_free(der);
    return Base64(bytes);
  }

  std::string Sign(const std::string& data) const {
    std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
    std::string signature(64, '\0');
    size_t size = signature.size();
    EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(data.data()), data.size());
    signature.resize(size);
    return Base64(signature);
  }

 private:
  std::unique_ptr<EVP_PKEY, PKeyFree> key_;
};

TEST(UpdateSignature, OnlyTheMakersSignatureOverThisFilePasses) {
  const KeyPair maker;
  const KeyPair stranger;
  const std::string file = "the new program file\n\x01\x02\xff";
  const std::string signature = maker.Sign(file);

  std::string flipped = *DecodeBase64(signature);
  flipped[10] = static_cast<char>(flipped[10] ^ 0x01);

  struct Case {
    const char* what;
    std::string data;
    std::string signature;
    std::string key;
    SignatureCheck expected;
  };
  const Case cases[] = {
      {"good", file, signature, maker.RawPublicKey(), SignatureCheck::Valid},
      {"good, key as DER", file, signature, maker.DerPublicKey(), SignatureCheck::Valid},
      {"good, line with spaces around", file, "  " + signature + " ", maker.RawPublicKey(), SignatureCheck::Valid},
      {"altered signature", file, Base64(flipped), maker.RawPublicKey(), SignatureCheck::Invalid},
      {"altered file", file + "x", signature, maker.RawPublicKey(), SignatureCheck::Invalid},
      {"other signer", file, stranger.Sign(file), maker.RawPublicKey(), SignatureCheck::Invalid},
      {"wrong key", file, signature, stranger.RawPublicKey(), SignatureCheck::Invalid},
      {"no line 4", file, "", maker.RawPublicKey(), SignatureCheck::NoSignature},
      {"not base64", file, "%%%", maker.RawPublicKey(), SignatureCheck::Invalid},
      {"truncated", file, signature.substr(0, 40), maker.RawPublicKey(), SignatureCheck::Invalid},
      {"no key", file, signature, "", SignatureCheck::NoKey},
      {"key too short", file, signature, Base64("0123456789"), SignatureCheck::BadKey},
      {"key not base64", file, signature, "!!!!", SignatureCheck::BadKey},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckSignature(c.data, c.signature, c.key), c.expected) << c.what;
  }
}

TEST(UpdateSignature, FileIsCheckedWhole) {
  const KeyPair maker;
  TempFolder dir;
  // Larger than any read block, so a check over a prefix shows.
  std::string data(100000, 'k');
  data.back() = 'z';
  const auto file = dir.path() / "Data.tmp";
  std::ofstream(file, std::ios::binary) << data;

  EXPECT_EQ(CheckFileSignature(file, maker.Sign(data), maker.RawPublicKey()), SignatureCheck::Valid);
  std::string prefix = data;
  prefix.back() = 'k';
  EXPECT_EQ(CheckFileSignature(file, maker.Sign(prefix), maker.RawPublicKey()), SignatureCheck::Invalid);
  EXPECT_THROW(CheckFileSignature(dir.path() / "missing", maker.Sign(data), maker.RawPublicKey()), EDigestError);
}

TEST(UpdateSignature, Base64DecodesWithAndWithoutPadding) {
  struct Case {
    const char* text;
    const char* bytes;
  };
  const Case cases[] = {{"", ""}, {"YQ==", "a"}, {"YQ", "a"}, {"YWI=", "ab"}, {"YWJj", "abc"}, {"YWJj\nZGVm", "abcdef"}};
  for (const auto& c : cases) {
    const auto decoded = DecodeBase64(c.text);
    ASSERT_TRUE(decoded.has_value()) << c.text;
    EXPECT_EQ(*decoded, c.bytes) << c.text;
  }
  EXPECT_FALSE(DecodeBase64("Y@==").has_value());
}

}  // namespace
}  // namespace kalvora
