#pragma once
// Signing material for update tests: a throw-away Ed25519 key pair (the
// private half goes to the demo service's --sign-key, the public half to
// the program's update key) and the checks a test makes on the version file.
#include <filesystem>
#include <string>
#include <string_view>

namespace kalvora::test {

struct Ed25519KeyPair {
  std::string privatePem;    // PKCS#8 PEM, as --sign-key reads it
  std::string publicPem;     // SubjectPublicKeyInfo PEM
  std::string publicBase64;  // the raw 32-byte public key in base64
};

Ed25519KeyPair makeEd25519KeyPair();

// Base64 of the Ed25519 signature over `data` made with `privatePem`, as
// line 4 of the version file carries it.
std::string signEd25519Base64(const std::string& privatePem, std::string_view data);

bool verifyEd25519(const std::string& publicPem, std::string_view data, std::string_view signature);

std::string base64Decode(std::string_view text);
std::string md5HexUpper(std::string_view data);

void writeFile(const std::filesystem::path& file, std::string_view bytes);
std::string readFile(const std::filesystem::path& file);

}  // namespace kalvora::test
