#pragma once
// A system library opened when something first needs it rather than by the
// loader at the program's start. libcurl and libpulse each bring a dozen
// more libraries with them (TLS, Kerberos, LDAP, sound files) and libcrypto
// is large; mapping them all made the start some 20 ms longer before the
// window could show, though nothing uses them until after it.
#include <string>

namespace kalvora {

class SharedLibrary {
 public:
  // Opens `soname`, such as "libcurl.so.4", from the system's usual places.
  explicit SharedLibrary(const char* soname);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The function `name` of the library as `function`; null, and the library
  // no longer usable, when it has none.
  template <typename Function>
  void Bind(Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(Find(name));
  }
  // Whether the library opened and had every function asked for.
  bool Usable() const { return error_.empty(); }
  // Why not: the loader's own words, naming the library or the function.
  const std::string& Error() const { return error_; }

 private:
  void* Find(const char* name);

  void* handle_;
  std::string error_;
};

}  // namespace kalvora
