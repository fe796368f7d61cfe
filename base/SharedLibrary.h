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

// A library and the table of its functions that `OpenOnce` fills.
template <typename Table>
struct LibraryTable {
  explicit LibraryTable(const char* soname) : library(soname) {}
  SharedLibrary library;
  Table functions{};
};

// `soname` with its table, opened and filled by `bind(library, functions)`
// on the first call from whichever thread; the others wait for it. Never
// destroyed: a handle released after main (a cookie store, a sound output)
// still finds its function. One table a call site.
template <typename Table, typename Bind>
const LibraryTable<Table>& OpenOnce(const char* soname, Bind bind) {
  static const LibraryTable<Table>& opened = *[&] {
    auto* made = new LibraryTable<Table>(soname);
    bind(made->library, made->functions);
    return made;
  }();
  return opened;
}

}  // namespace kalvora
