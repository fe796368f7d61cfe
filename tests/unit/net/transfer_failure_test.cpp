// What the user is told of a failed page fetch, from real failures.
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "net/HttpClient.h"
#include "net/TransferFailure.h"
#include "tests/support/CannedHttpServer.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;

std::exception_ptr FailureOf(const std::string& url, TimeLimits limits = {}) {
  HttpClient client(nullptr);
  client.limits = limits;
  try {
    client.Get(url);
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

TEST(TransferFailure, EachFailedFetchIsToldInRussianAndOtherErrorsAreNot) {
  test::CannedHttpServer server(
      {{"/error", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\nno"},
       {"/held", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
       {"/cut", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part"}},
      {"/held"});
  const std::pair<const char*, std::exception_ptr> failures[] = {
      {"Сервер ответил ошибкой 500.", FailureOf(server.Url("/error"))},
      {"Нет связи с сервером, или связь прервалась.",
       FailureOf(test::CannedHttpServer::ClosedPortUrl())},
      {"Нет связи с сервером, или связь прервалась.", FailureOf(server.Url("/cut"))},
      {"Сервер не ответил вовремя.",
       FailureOf(server.Url("/held"), {5s, std::chrono::milliseconds(0), 1s})},
  };
  for (const auto& [told, failure] : failures) {
    SCOPED_TRACE(told);
    ASSERT_TRUE(failure);
    EXPECT_EQ(TransferFailureText(failure), std::optional<std::string>(told));
  }
  server.Release();
  EXPECT_EQ(TransferFailureText(std::make_exception_ptr(std::runtime_error("bug"))), std::nullopt);
  EXPECT_EQ(TransferFailureText(nullptr), std::nullopt);
}

}  // namespace
}  // namespace kalvora
