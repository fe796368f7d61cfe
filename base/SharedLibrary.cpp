#include "base/SharedLibrary.h"

#include <dlfcn.h>

namespace kalvora {

// Never unloaded, even when the handle goes: such libraries register exit
// handlers of their own (OpenSSL's among them), and code they started may
// still be on the stack of a thread that is ending.
SharedLibrary::SharedLibrary(const char* soname)
    : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
  if (!handle_) {
    const char* why = dlerror();
    error_ = why ? why : std::string("Cannot open ") + soname;
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

void* SharedLibrary::Find(const char* name) {
  if (!handle_) return nullptr;
  dlerror();
  void* symbol = dlsym(handle_, name);
  if (!symbol && error_.empty()) {
    const char* why = dlerror();
    error_ = why ? why : std::string("No function ") + name;
  }
  return symbol;
}

}  // namespace kalvora
