/*
 * Holds the libcurl share handle through which transfers on several threads use the same cookies
 * and DNS cache. The first shareHandle call makes it, and libcurl then calls Lock and Unlock
 * around its use of the shared data. The store must outlive the transfers attached to it, since
 * libcurl refuses to clean up a share still in use.
 */
#include "net/CookieStore.h"

#include <array>
#include <mutex>
#include <stdexcept>

#include "net/CurlLibrary.h"

namespace kalvora {

struct CookieStore::Impl {
  std::once_flag made;
  CURLSH* share = nullptr;
  // One mutex for each kind of shared data, so a DNS lookup does not wait for cookie work.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (share) Curl().share_cleanup(share);
  }

  // The access kind is ignored: readers exclude each other too.
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Impl*>(self)->locks[static_cast<size_t>(data)].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<Impl*>(self)->locks[static_cast<size_t>(data)].unlock();
  }
};

CookieStore::CookieStore() : impl_(std::make_unique<Impl>()) {}

CookieStore::~CookieStore() = default;

// A move hands over the pointer and leaves the Impl where it is, so the address libcurl was given
// stays valid.
CookieStore::CookieStore(CookieStore&&) noexcept = default;
CookieStore& CookieStore::operator=(CookieStore&&) noexcept = default;

void* CookieStore::shareHandle() const {
  // Made by the first transfer that takes the store, on whichever thread:
  // libcurl is opened and started once something is fetched.
  Impl* impl = impl_.get();
  std::call_once(impl->made, [impl] {
    const CurlLibrary& curl = Curl();
    impl->share = curl.share_init();
    // An exception leaves `made` unset, so the next call tries again.
    if (!impl->share) throw std::runtime_error("Cannot create the cookie store");
    curl.share_setopt(impl->share, CURLSHOPT_LOCKFUNC, &Impl::Lock);
    curl.share_setopt(impl->share, CURLSHOPT_UNLOCKFUNC, &Impl::Unlock);
    curl.share_setopt(impl->share, CURLSHOPT_USERDATA, impl);
    curl.share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl.share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  });
  return impl->share;
}

}  // namespace kalvora
