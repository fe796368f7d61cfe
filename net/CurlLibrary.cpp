#include "net/CurlLibrary.h"

#include <stdexcept>
#include <string>

#include "base/SharedLibrary.h"

namespace kalvora {
namespace {

struct LoadedCurl {
  SharedLibrary library{"libcurl.so.4"};
  CurlLibrary functions{};
  CURLcode started = CURLE_FAILED_INIT;

  LoadedCurl() {
#define KALVORA_CURL_BIND(name) library.Bind(functions.name, "curl_" #name);
    KALVORA_CURL_FUNCTIONS(KALVORA_CURL_BIND)
#undef KALVORA_CURL_BIND
    if (library.Usable()) started = functions.global_init(CURL_GLOBAL_DEFAULT);
  }
};

}  // namespace

const CurlLibrary& Curl() {
  // Made once, by whichever thread comes first; the others wait for it.
  // Never destroyed: a cookie store or a transfer that outlives main still
  // releases its handles through it.
  static const LoadedCurl& curl = *new LoadedCurl;
  if (!curl.library.Usable())
    throw std::runtime_error("Cannot load libcurl: " + curl.library.Error());
  if (curl.started != CURLE_OK) throw std::runtime_error("Cannot start libcurl");
  return curl.functions;
}

}  // namespace kalvora
