#include "upkeep/core/CryptoLibrary.h"

#include <stdexcept>
#include <string>

#include "base/SharedLibrary.h"

namespace kalvora {
namespace {

struct LoadedCrypto {
  SharedLibrary library{"libcrypto.so.3"};
  CryptoLibrary functions{};

  LoadedCrypto() {
#define KALVORA_CRYPTO_BIND(name) library.Bind(functions.name, #name);
    KALVORA_CRYPTO_FUNCTIONS(KALVORA_CRYPTO_BIND)
#undef KALVORA_CRYPTO_BIND
  }
};

}  // namespace

const CryptoLibrary& Crypto() {
  // Made once, by whichever thread comes first; never destroyed, so that a
  // handle released at the program's end still finds its function.
  static const LoadedCrypto& crypto = *new LoadedCrypto;
  if (!crypto.library.Usable())
    throw std::runtime_error("Cannot load libcrypto: " + crypto.library.Error());
  return crypto.functions;
}

}  // namespace kalvora
