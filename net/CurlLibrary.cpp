/*
 * Opens libcurl at run time and returns a table of its functions, starting its global state before
 * any caller gets the table.
 */
#include "net/CurlLibrary.h"

#include <stdexcept>
#include <string>

#include "base/SharedLibrary.h"

namespace kalvora {

const CurlLibrary& Curl() {
  const auto& curl =
      OpenOnce<CurlLibrary>("libcurl.so.4", [](SharedLibrary& library, CurlLibrary& table) {
#define KALVORA_CURL_BIND(name) library.Bind(table.name, "curl_" #name);
        // Expands to one Bind per listed name: `easy_init` is bound to "curl_easy_init".
        KALVORA_CURL_FUNCTIONS(KALVORA_CURL_BIND)
#undef KALVORA_CURL_BIND
      });
  if (!curl.library.Usable())
    throw std::runtime_error("Cannot load libcurl: " + curl.library.Error());
  // libcurl's global state, made once, by the same first call.
  static const CURLcode started = curl.functions.global_init(CURL_GLOBAL_DEFAULT);
  // The start's result is kept, so after a failure every later call throws too.
  if (started != CURLE_OK) throw std::runtime_error("Cannot start libcurl");
  return curl.functions;
}

}  // namespace kalvora
