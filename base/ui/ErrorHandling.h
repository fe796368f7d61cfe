#pragma once
// Where an error that reaches the top of the user-interface thread goes:
// the installed application-wide handler, or the standard error box.
#include <QApplication>
#include <exception>
#include <functional>
#include <string>

namespace kalvora {

using ExceptionHandler = std::function<void(std::exception_ptr)>;

// Installs (or, with an empty function, removes) the application-wide handler.
void SetApplicationErrorHandler(ExceptionHandler handler);
bool HasApplicationErrorHandler();
// Hands an escaped error to the installed handler or shows the standard box.
void HandleException(const std::exception_ptr& error);
// The standard error box: the message, the application's title, error icon.
void ShowStandardErrorBox(const std::exception_ptr& error);

// The message and the demangled type name of an exception.
std::string ExceptionMessage(const std::exception_ptr& error);
std::string ExceptionClassName(const std::exception_ptr& error);

// Runs one user-interface entry point; an escaping error goes to
// HandleException. Every slot, event handler and timer body runs through it.
template <typename F>
void Guarded(F&& body) {
  try {
    body();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

// A slot that runs `body` through Guarded: connect(sender, signal, receiver,
// GuardedSlot([this] { ... })).
template <typename F>
auto GuardedSlot(F body) {
  return [body = std::move(body)] { Guarded(body); };
}

// The last net: an error escaping any event handler is handled, not fatal.
class KalvoraApplication : public QApplication {
 public:
  KalvoraApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kalvora
