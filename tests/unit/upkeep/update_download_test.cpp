// The update file's download: where it follows the maker's site to, what it
// writes, and how each failure is told.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "net/HttpClient.h"
#include "net/HttpTransfer.h"
#include "tests/support/CannedHttpServer.h"
#include "upkeep/core/UpdateDownload.h"

namespace kalvora {
namespace {

using test::CannedHttpServer;

// Ten bytes long: the second reply's Content-Length and the totals of 10 expected by the tests all
// rest on that, so they change together.
const std::string kProgram = "NEWPROGRAM";

// The program file, and a redirect to it by a relative target; and the same
// file with no length announced, or with one over the bound (each connection
// is closed after its answer).
CannedHttpServer MakerSite() {
  return CannedHttpServer(std::map<std::string, std::string>{
      {"/files/unannounced", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + kProgram},
      // One byte over 256 MiB.
      {"/files/huge", "HTTP/1.1 200 OK\r\nContent-Length: 268435457\r\n\r\n" + kProgram},
      {"/files/latest",
       "HTTP/1.1 302 Found\r\nLocation: kalvora-new\r\n"
       "Content-Length: 18\r\n\r\n<html>moved</html>"},
      {"/files/kalvora-new", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + kProgram},
  });
}

TEST(UpdateDownload, FollowsARedirectAndWritesOnlyTheFile) {
  const CannedHttpServer site = MakerSite();
  HttpTransfer transfer(nullptr);
  std::ostringstream file;
  std::vector<int64_t> begins;
  int64_t lastWork = 0;
  DownloadEvents events;
  events.onBegin = [&](int64_t total) { begins.push_back(total); };
  events.onWork = [&](int64_t received) { lastWork = received; };
  DownloadToStream(transfer, site.Url("/files/latest"), file, events);
  EXPECT_EQ(file.str(), kProgram);
  // A single entry of 10 means the begin event came once, for the program file, and not also with
  // the 18 bytes of the redirect's page.
  EXPECT_EQ(begins, std::vector<int64_t>{10});
  EXPECT_EQ(lastWork, 10);
}

TEST(UpdateDownload, FailuresAreTheExceptionsOfThePageFetch) {
  const CannedHttpServer site = MakerSite();
  struct Case {
    const char* what;
    std::string url;
    int maxRedirects;
    bool writable;
    std::optional<long> protocolStatus;  // none: a socket error
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"more redirects than allowed", site.Url("/files/latest"), 0, true, 302,
       "Сайт программы перенаправляет запрос файла обновления слишком много раз. Обновление не "
       "установлено."},
      {"error status", site.Url("/files/missing"), 15, true, 404,
       "Сайт программы ответил на запрос файла обновления ошибкой 404. Обновление не "
       "установлено."},
      {"unwritable file", site.Url("/files/latest"), 15, false, std::nullopt,
       "Не удалось записать файл обновления на диск. Обновление не установлено."},
      {"no announced length", site.Url("/files/unannounced"), 15, true, std::nullopt,
       "Сайт программы не сообщил размер файла обновления. Обновление не установлено."},
      {"announced length over the bound", site.Url("/files/huge"), 15, true, std::nullopt,
       "Файл обновления больше 256 МиБ. Обновление не установлено."},
      // Nothing listens on port 9 of the loopback.
      {"no connection", "http://127.0.0.1:9/files/kalvora-new", 15, true, std::nullopt,
       "Загрузка обновления прервана: связь с сайтом программы потеряна. Обновление не "
       "установлено."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpTransfer transfer(nullptr);
    std::ostringstream file;
    if (!c.writable) file.setstate(std::ios::badbit);
    try {
      DownloadToStream(transfer, c.url, file, {}, c.maxRedirects);
      ADD_FAILURE() << "no exception";
    } catch (const EIdHTTPProtocolException& e) {
      EXPECT_EQ(std::optional<long>(e.status()), c.protocolStatus);
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message->c_str());
      }
    } catch (const EIdSocketError& e) {
      EXPECT_FALSE(c.protocolStatus) << e.what();
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message->c_str());
      }
    }
    EXPECT_EQ(file.str(), "");
  }
}

}  // namespace
}  // namespace kalvora
