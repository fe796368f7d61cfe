/*
 * Sorts a stored exception by rethrowing it and catching by type; the message text then separates
 * cases sharing a type.
 */
#include "net/TransferFailure.h"

#include <string_view>

#include "net/HttpClient.h"
#include "net/HttpTransfer.h"

namespace kalvora {
namespace {

// The limit in milliseconds follows the first two texts, hence prefix matches.
bool TimedOut(std::string_view error) {
  // libcurl's words for its own connect limit.
  return error.starts_with(kNoAnswerWithin) || error.starts_with(kNothingReceivedFor) ||
         error == "Timeout was reached";
}

}  // namespace

std::optional<std::string> TransferFailureText(const std::exception_ptr& error) {
  // Rethrowing a null exception_ptr is undefined behaviour.
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const EIdHTTPProtocolException& e) {
    if (e.what() == std::string_view(kTooManyRedirects))
      return "Сервер перенаправляет запрос слишком много раз.";
    return "Сервер ответил ошибкой " + std::to_string(e.status()) + ".";
  } catch (const EIdSocketError& e) {
    if (TimedOut(e.what())) return "Сервер не ответил вовремя.";
    return "Нет связи с сервером, или связь прервалась.";
  } catch (const EPageTooLarge&) {
    // The shift drops any part of a MiB: 1572864 bytes would read 1.
    return "Сервер прислал страницу больше " + std::to_string(kMaxPageBytes >> 20) + " МиБ.";
  } catch (...) {
  }
  // Reached through the catch-all, which lets no foreign exception escape.
  return std::nullopt;
}

}  // namespace kalvora
