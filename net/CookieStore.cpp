#include "net/CookieStore.h"

#include <curl/curl.h>

#include <array>
#include <mutex>
#include <stdexcept>

namespace kalvora {

void EnsureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CookieStore::Impl {
  std::once_flag made;
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (share) curl_share_cleanup(share);
  }

  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Impl*>(self)->locks[static_cast<size_t>(data)].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<Impl*>(self)->locks[static_cast<size_t>(data)].unlock();
  }
};

CookieStore::CookieStore() : impl_(std::make_unique<Impl>()) {}

CookieStore::~CookieStore() = default;

CookieStore::CookieStore(CookieStore&&) noexcept = default;
CookieStore& CookieStore::operator=(CookieStore&&) noexcept = default;

void* CookieStore::shareHandle() const {
  // Made by the first transfer that takes the store, on whichever thread:
  // libcurl's start-up waits until something is fetched.
  Impl* impl = impl_.get();
  std::call_once(impl->made, [impl] {
    EnsureCurlInitialised();
    impl->share = curl_share_init();
    if (!impl->share) throw std::runtime_error("Cannot create the cookie store");
    curl_share_setopt(impl->share, CURLSHOPT_LOCKFUNC, &Impl::Lock);
    curl_share_setopt(impl->share, CURLSHOPT_UNLOCKFUNC, &Impl::Unlock);
    curl_share_setopt(impl->share, CURLSHOPT_USERDATA, impl);
    curl_share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  });
  return impl->share;
}

}  // namespace kalvora
