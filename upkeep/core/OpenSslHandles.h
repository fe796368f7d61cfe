#pragma once
// Owners of the OpenSSL objects the digest and the signature check use.
// Only this folder's sources include it: OpenSSL stays out of its headers.
// A handle exists only once libcrypto has loaded, so its release finds it.
#include <memory>

#include "upkeep/core/CryptoLibrary.h"

namespace kalvora {

struct MdContextFree {
  void operator()(EVP_MD_CTX* context) const { Crypto().EVP_MD_CTX_free(context); }
};
using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextFree>;

struct EncodeContextFree {
  void operator()(EVP_ENCODE_CTX* context) const { Crypto().EVP_ENCODE_CTX_free(context); }
};
using EncodeContext = std::unique_ptr<EVP_ENCODE_CTX, EncodeContextFree>;

struct PKeyFree {
  void operator()(EVP_PKEY* key) const { Crypto().EVP_PKEY_free(key); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;

}  // namespace kalvora
