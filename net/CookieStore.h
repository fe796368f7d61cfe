#pragma once
// The program's one cookie store: every HTTP transfer given it takes the
// cookies responses set and sends the matching ones, from any thread.
#include <memory>

namespace kalvora {

class CookieStore {
 public:
  CookieStore();
  ~CookieStore();
  CookieStore(CookieStore&&) noexcept;
  CookieStore& operator=(CookieStore&&) noexcept;

  // The libcurl share handle (a CURLSH*), for HttpTransfer only; made by
  // the first call, from any thread.
  void* shareHandle() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kalvora
