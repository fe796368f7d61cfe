#pragma once
// libcrypto's functions, from the library opened by the first digest or
// signature check instead of at the program's start (see
// base/SharedLibrary.h): the update check and the "selfmd5" word come after
// the main window's first picture, and mapping libcrypto before it cost the
// start some 2 to 3 ms. Only this folder's sources include it.
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace kalvora {

// Each entry is the libcrypto function of the same name.
// clang-format off
#define KALVORA_CRYPTO_FUNCTIONS(X) \
  X(EVP_MD_CTX_new) X(EVP_MD_CTX_free) X(EVP_md5) X(EVP_DigestInit_ex) X(EVP_DigestUpdate) \
  X(EVP_DigestFinal_ex) X(EVP_ENCODE_CTX_new) X(EVP_ENCODE_CTX_free) X(EVP_DecodeInit) \
  X(EVP_DecodeUpdate) X(EVP_DecodeFinal) X(EVP_PKEY_new_raw_public_key) X(EVP_PKEY_free) \
  X(EVP_PKEY_get_id) X(d2i_PUBKEY) X(EVP_DigestVerifyInit) X(EVP_DigestVerify)
// clang-format on

struct CryptoLibrary {
// `name` stands for the member's name, not a value: no parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KALVORA_CRYPTO_ENTRY(name) decltype(&::name) name;
  KALVORA_CRYPTO_FUNCTIONS(KALVORA_CRYPTO_ENTRY)
#undef KALVORA_CRYPTO_ENTRY
};

// The functions, the library opened on the first call from whichever
// thread; std::runtime_error when the system has no usable libcrypto.
const CryptoLibrary& Crypto();

}  // namespace kalvora
