/*
 * Fills the table of libcrypto functions by name when the library is opened, and hands out that
 * one table afterwards.
 */
#include "upkeep/core/CryptoLibrary.h"

#include <stdexcept>
#include <string>

#include "base/SharedLibrary.h"

namespace kalvora {

const CryptoLibrary& Crypto() {
  const auto& crypto =
      OpenOnce<CryptoLibrary>("libcrypto.so.3", [](SharedLibrary& library, CryptoLibrary& table) {
#define KALVORA_CRYPTO_BIND(name) library.Bind(table.name, #name);
        KALVORA_CRYPTO_FUNCTIONS(KALVORA_CRYPTO_BIND)
#undef KALVORA_CRYPTO_BIND
      });
  // Tested on each call, so every caller gets the exception, not just the first.
  if (!crypto.library.Usable())
    throw std::runtime_error("Cannot load libcrypto: " + crypto.library.Error());
  return crypto.functions;
}

}  // namespace kalvora
