/*
 * Takes errors that escape user-interface code to one place. KalvoraApplication::notify and the
 * header's Guarded catch them and call HandleException, which logs a wait ended by the program's
 * end, and passes others to the installed handler or, without one, to the standard box. The two
 * text functions rethrow the error to learn its type, so they need a non-null pointer.
 */
#include "base/ui/ErrorHandling.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "base/Log.h"
#include "base/ui/BlockingCall.h"
#include "base/ui/MessageBoxes.h"

namespace kalvora {
namespace {

// A local static is built on first use, so the handler can be set whatever the order of static
// initialization.
ExceptionHandler& Handler() {
  static ExceptionHandler handler;
  return handler;
}

std::string Demangle(const char* mangled) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so it is released with free. If it fails, the
  // mangled name is returned.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace

void SetApplicationErrorHandler(ExceptionHandler handler) { Handler() = std::move(handler); }
bool HasApplicationErrorHandler() { return static_cast<bool>(Handler()); }

void HandleException(const std::exception_ptr& error) {
  if (!error) return;
  // A wait cut short by the program's end is how that end reaches the code
  // that waited: nothing went wrong.
  try {
    // An exception_ptr shows its type only when rethrown; errors other than WaitEndedByQuit fall
    // through the empty catch to the handler below.
    std::rethrow_exception(error);
  } catch (const WaitEndedByQuit&) {
    LogInfo(LogArea::Base, "a wait was ended by the program's end");
    return;
  } catch (...) {
  }
  try {
    if (Handler()) {
      Handler()(error);
    } else {
      ShowStandardErrorBox(error);
    }
  } catch (...) {
    // An error inside the handler itself must not take the program down.
    LogWarning(LogArea::Base,
               "the error handler failed: " + ExceptionMessage(std::current_exception()) +
                   "; the error it handled: " + ExceptionMessage(error));
  }
}

void ShowStandardErrorBox(const std::exception_ptr& error) {
  ShowMessageBox({QString::fromStdString(ExceptionMessage(error)), ApplicationTitle(),
                  MsgIcon::Error, MsgButtons::Ok});
}

std::string ExceptionMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

std::string ExceptionClassName(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return Demangle(typeid(e).name());
  } catch (...) {
    // With no std::exception to apply typeid to, the ABI names the exception being handled, which
    // works only inside this catch. A thrown 42 gives "int".
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? Demangle(type->name()) : std::string("unknown");
  }
}

KalvoraApplication::KalvoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KalvoraApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException(std::current_exception());
    // The error must not unwind into Qt's event loop, so the event is reported as handled.
    return true;
  }
}

}  // namespace kalvora
