#pragma once
// A failed transfer told as the user reads it: an error status, a lost or
// refused connection, a time limit, a page over the bound. These are the
// network's doing, not the program's, and are shown as plain messages; any
// other error is a program failure.
#include <exception>
#include <optional>
#include <string>

namespace kalvora {

// The reason in Russian, one sentence, when `error` is a failed transfer of
// the page fetch (EIdHTTPProtocolException, EIdSocketError, EPageTooLarge);
// nothing for any other error.
std::optional<std::string> TransferFailureText(const std::exception_ptr& error);

}  // namespace kalvora
