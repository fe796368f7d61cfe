#pragma once
// The maker's site vouches for its program file with an MD5 digest (what
// the program compares) and an Ed25519 signature (what lets it trust the
// file).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

using EVP_PKEY = struct evp_pkey_st;

namespace kalvora::demo {

// 32 upper-case hex digits.
std::string md5Hex(std::string_view data);

std::string base64(std::string_view data);

class Ed25519Signer {
 public:
  // Reads an Ed25519 private key in PEM; throws when the file holds
  // anything else.
  explicit Ed25519Signer(const std::filesystem::path& pemFile);

  // The 64-byte signature of `data`.
  std::string sign(std::string_view data) const;

 private:
  struct KeyFree {
    void operator()(EVP_PKEY* key) const;
  };
  std::unique_ptr<EVP_PKEY, KeyFree> key_;
};

}  // namespace kalvora::demo
