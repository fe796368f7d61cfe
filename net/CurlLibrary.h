#pragma once
// libcurl's functions, from the library opened and started by the first
// transfer instead of at the program's start (see base/SharedLibrary.h).
#include <curl/curl.h>

namespace kalvora {

// Each entry is the libcurl function of that name with "curl_" before it.
// clang-format off
#define KALVORA_CURL_FUNCTIONS(X) \
  X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_perform) X(easy_getinfo) \
  X(easy_strerror) X(share_init) X(share_setopt) X(share_cleanup) X(slist_append) X(slist_free_all) \
  X(url) X(url_set) X(url_get) X(url_cleanup) X(free)
// clang-format on

struct CurlLibrary {
// `name` stands for the member's name, not a value: no parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KALVORA_CURL_ENTRY(name) decltype(&::curl_##name) name;
  KALVORA_CURL_FUNCTIONS(KALVORA_CURL_ENTRY)
#undef KALVORA_CURL_ENTRY
};

// The functions, the library opened and its global state made on the first
// call from whichever thread; std::runtime_error when the system has no
// usable libcurl.
const CurlLibrary& Curl();

}  // namespace kalvora
