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

CookieStore::CookieStore() : impl_(std::make_unique<Impl>()) {
  EnsureCurlInitialised();
  impl_->share = curl_share_init();
  if (!impl_->share) throw std::runtime_error("Cannot create the cookie store");
  curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, &Impl::Lock);
  curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, &Impl::Unlock);
  curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_.get());
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

CookieStore::~CookieStore() = default;

CookieStore::CookieStore(CookieStore&&) noexcept = default;
CookieStore& CookieStore::operator=(CookieStore&&) noexcept = default;

void* CookieStore::shareHandle() const { return impl_->share; }

}  // namespace kalvora
