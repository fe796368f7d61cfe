#include <gtest/gtest.h>

#include "listen/core/UrlSize.h"
#include "net/HttpTransfer.h"
#include "tests/support/CannedHttpServer.h"

namespace kalvora {
namespace {

std::string Answer(const std::string& status, const std::string& headers) {
  return "HTTP/1.1 " + status + "\r\n" + headers + "\r\n" + std::string(64, 'x');
}

int32_t Probe(const std::string& url) {
  HttpTransfer transfer(nullptr);
  return GetUrlSize(transfer, url);
}

TEST(GetUrlSize, AnnouncedLengthWhateverTheStatus) {
  const std::map<std::string, std::string> answers = {
      {"/ok.mp3", Answer("200 OK", "Content-Length: 5242880\r\n")},
      {"/gone.mp3", Answer("404 Not Found", "Content-Length: 1234\r\n")},
      {"/broken.mp3", Answer("500 Internal Server Error", "Content-Length: 77\r\n")},
      {"/moved.mp3", Answer("302 Found", "Location: /ok.mp3\r\nContent-Length: 12\r\n")},
      {"/none.mp3", Answer("200 OK", "Connection: close\r\n")},
      {"/nine.mp3", Answer("200 OK", "Content-Length: 999999999\r\n")},
      {"/ten.mp3", Answer("200 OK", "Content-Length: 1000000000\r\n")},
      {"/blanks.mp3", Answer("200 OK", "Content-Length:    42  \r\n")},
  };
  const std::pair<const char*, int32_t> expected[] = {
      {"/ok.mp3", 5242880}, {"/gone.mp3", 1234},      {"/broken.mp3", 77}, {"/moved.mp3", 12},
      {"/none.mp3", 0},     {"/nine.mp3", 999999999}, {"/ten.mp3", 0},     {"/blanks.mp3", 42}};
  test::CannedHttpServer server(answers);
  for (const auto& [path, size] : expected) EXPECT_EQ(Probe(server.Url(path)), size) << path;
}

TEST(GetUrlSize, NoServerGivesZero) {
  EXPECT_EQ(Probe(test::CannedHttpServer::ClosedPortUrl("/a.mp3")), 0);
}

TEST(GetUrlSize, LengthThatIsNoNumberThrows) {
  test::CannedHttpServer server({{"/letters.mp3", Answer("200 OK", "Content-Length: abc\r\n")},
                                 {"/tail.mp3", Answer("200 OK", "Content-Length: 12abc\r\n")},
                                 {"/empty.mp3", Answer("200 OK", "Content-Length:\r\n")},
                                 {"/hex.mp3", Answer("200 OK", "Content-Length: 0x10\r\n")}});
  for (const char* path : {"/letters.mp3", "/tail.mp3", "/empty.mp3", "/hex.mp3"}) {
    EXPECT_THROW(Probe(server.Url(path)), EConvertError) << path;
  }
}

TEST(GetUrlSize, AsksTheServerItselfWithAGet) {
  test::CannedHttpServer server({{"/a.mp3", Answer("200 OK", "Content-Length: 9\r\n")}});
  ASSERT_EQ(Probe(server.Url("/a.mp3")), 9);
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].starts_with("GET /a.mp3 HTTP/1.1\r\n")) << requests[0];
  EXPECT_NE(requests[0].find("Cache-Control: no-cache\r\n"), std::string::npos) << requests[0];
  EXPECT_NE(requests[0].find("User-Agent: GetUrlSize\r\n"), std::string::npos) << requests[0];
}

}  // namespace
}  // namespace kalvora
