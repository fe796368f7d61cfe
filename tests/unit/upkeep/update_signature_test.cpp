/*
 * Checks the verdicts on an update's Ed25519 signature, with key pairs made afresh for each test.
 * KeyPair plays the signer, and its base64 output goes to CheckSignature for data in memory or
 * CheckFileSignature for a file on disk. The cases keep apart what is wrong with the signature,
 * what is wrong with the key, and a file that cannot be read, which is an exception and not a
 * verdict.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/TestKeys.h"
#include "upkeep/core/FileDigest.h"
#include "upkeep/core/UpdateSignature.h"

namespace kalvora {
namespace {

// The signer's side of a throw-away key pair.
class KeyPair {
 public:
  std::string PublicKeyBase64() const { return pair_.publicBase64; }
  // The PEM body is the base64 of the DER SubjectPublicKeyInfo.
  std::string PublicKeyDerBase64() const {
    std::string body;
    std::istringstream lines(pair_.publicPem);
    for (std::string line; std::getline(lines, line);) {
      // Dropping the BEGIN and END lines and joining the rest leaves the base64 as one unbroken
      // line.
      if (!line.starts_with("-----")) body += line;
    }
    return body;
  }
  std::string Sign(const std::string& data) const {
    return test::signEd25519Base64(pair_.privatePem, data);
  }

 private:
  test::Ed25519KeyPair pair_ = test::makeEd25519KeyPair();
};

std::string Base64(const std::string& bytes) {
  // Base64 takes four characters for every started group of three bytes, and EVP_EncodeBlock adds
  // a NUL, hence the extra one. Ten bytes need 16 characters and a buffer of 17; the returned
  // count leaves the NUL out, so the resize drops it.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

TEST(UpdateSignature, OnlyTheMakersSignatureOverThisFilePasses) {
  const KeyPair maker;
  const KeyPair stranger;
  const std::string file = "the new program file\n\x01\x02\xff";
  const std::string signature = maker.Sign(file);

  std::string flipped = *DecodeBase64(signature);
  // One bit changes in the decoded bytes, which are then encoded again. The text stays well-formed
  // and of full length, so only the verification itself can reject it.
  flipped[10] = static_cast<char>(flipped[10] ^ 0x01);

  struct Case {
    const char* what;
    std::string data;
    std::string signature;
    std::string key;
    SignatureCheck expected;
  };
  // A damaged signature text counts as Invalid, the same as a wrong one, while a damaged key has a
  // verdict of its own. The truncated row keeps 40 characters, which decode without error to 30
  // bytes, short of the 64 an Ed25519 signature has.
  const Case cases[] = {
      {"good", file, signature, maker.PublicKeyBase64(), SignatureCheck::Valid},
      {"good, key as DER", file, signature, maker.PublicKeyDerBase64(), SignatureCheck::Valid},
      {"good, line with spaces around", file, "  " + signature + " ", maker.PublicKeyBase64(),
       SignatureCheck::Valid},
      {"altered signature", file, Base64(flipped), maker.PublicKeyBase64(),
       SignatureCheck::Invalid},
      {"altered file", file + "x", signature, maker.PublicKeyBase64(), SignatureCheck::Invalid},
      {"other signer", file, stranger.Sign(file), maker.PublicKeyBase64(), SignatureCheck::Invalid},
      {"wrong key", file, signature, stranger.PublicKeyBase64(), SignatureCheck::Invalid},
      {"no line 4", file, "", maker.PublicKeyBase64(), SignatureCheck::NoSignature},
      {"not base64", file, "%%%", maker.PublicKeyBase64(), SignatureCheck::Invalid},
      {"truncated", file, signature.substr(0, 40), maker.PublicKeyBase64(),
       SignatureCheck::Invalid},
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
  test::TempDir dir;
  // Larger than any read block, so a check over a prefix shows.
  std::string data(100000, 'k');
  // Only the last byte differs from the text signed further down as prefix, so that signature is
  // refused only if the check reads to the very end.
  data.back() = 'z';
  const auto file = dir.path() / "Data.tmp";
  std::ofstream(file, std::ios::binary) << data;

  EXPECT_EQ(CheckFileSignature(file, maker.Sign(data), maker.PublicKeyBase64()),
            SignatureCheck::Valid);
  std::string prefix = data;
  prefix.back() = 'k';
  EXPECT_EQ(CheckFileSignature(file, maker.Sign(prefix), maker.PublicKeyBase64()),
            SignatureCheck::Invalid);
  EXPECT_THROW(
      CheckFileSignature(dir.path() / "missing", maker.Sign(data), maker.PublicKeyBase64()),
      EDigestError);
}

TEST(UpdateSignature, Base64DecodesWithAndWithoutPadding) {
  struct Case {
    const char* text;
    const char* bytes;
  };
  // Missing padding is accepted and a line break between groups is skipped.
  const Case cases[] = {{"", ""},       {"YQ==", "a"},   {"YQ", "a"},
                        {"YWI=", "ab"}, {"YWJj", "abc"}, {"YWJj\nZGVm", "abcdef"}};
  for (const auto& c : cases) {
    const auto decoded = DecodeBase64(c.text);
    // Stops the test here, since reading an empty optional on the next line would be undefined.
    ASSERT_TRUE(decoded.has_value()) << c.text;
    EXPECT_EQ(*decoded, c.bytes) << c.text;
  }
  EXPECT_FALSE(DecodeBase64("Y@==").has_value());
}

}  // namespace
}  // namespace kalvora
