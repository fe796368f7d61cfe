/*
 * Serves the site a program is fetched from: a short version text, the program file and a form
 * that takes reports. The handlers for these three record the request first, then let the active
 * faults replace the answer, and only then build the normal one. The version text and the download
 * each read the program from disk anew, so the digest in one fits the bytes of the other as long
 * as the file is not replaced in between.
 */
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "demo/Crypto.h"
#include "demo/FileServing.h"
#include "demo/Routes.h"
#include "demo/SearchPage.h"
#include "demo/ServiceContext.h"
#include "demo/UrlCoding.h"

namespace kalvora::demo {
namespace {

// Used both to register the route and to write the address into the version text, so the two
// cannot drift apart.
constexpr const char* kProgramPath = "/files/kalvora-new";

// Gives nothing only when the file cannot be opened; an empty file comes back as an empty string
// and counts as found. Binary mode keeps line ends untouched, which the digest and the signature
// rely on.
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void failWith(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_content(renderErrorPage(status, message), kHtml1251);
}

// Under silent-site a request is taken and recorded, and never answered
// until the service stops; whether it was so held.
bool heldSilent(ServiceContext& ctx) {
  // The fault is looked up once, on entry: switching it off later does not release a request
  // already held, only the stop flag does, noticed within about 20 ms.
  if (!ctx.faults.snapshot().has(Fault::SilentSite)) return false;
  while (!ctx.stopping.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return true;
}

void versionFile(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx) {
  ctx.log.record(req);
  if (heldSilent(ctx)) return;
  if (ctx.faults.snapshot().has(Fault::Version500)) {
    return failWith(res, 500, "Внутренняя ошибка сервера");
  }
  // A version file given in the options goes out byte for byte and wins over the built text. If it
  // cannot be read the answer is 404, not a fallback to the program.
  if (ctx.options.versionFile) {
    const auto verbatim = readWholeFile(*ctx.options.versionFile);
    if (!verbatim) return failWith(res, 404, "Файл не найден");
    res.set_content(*verbatim, "text/plain");
    return;
  }
  const auto program = ctx.options.program ? readWholeFile(*ctx.options.program) : std::nullopt;
  if (!program) return failWith(res, 404, "Файл не найден");
  // Lines ending in CR LF: the MD5 of the program, the version name, the download address and,
  // only with a signer, the signature over the same bytes in base64.
  std::string body = md5Hex(*program) + "\r\n" + ctx.options.versionName + "\r\n" + ctx.baseUrl() +
                     kProgramPath + "\r\n";
  if (ctx.signer) body += base64(ctx.signer->sign(*program)) + "\r\n";
  res.set_content(body, "text/plain");
}

void programFile(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx) {
  ctx.log.record(req);
  if (heldSilent(ctx)) return;
  auto program = ctx.options.program ? readWholeFile(*ctx.options.program) : std::nullopt;
  if (!program) return failWith(res, 404, "Файл не найден");
  // The handler returns before the body has gone out, so the reader shares ownership of the bytes;
  // a reference to a local string would dangle.
  auto bytes = std::make_shared<const std::string>(std::move(*program));
  ServedFile file;
  file.size = bytes->size();
  file.contentType = "application/octet-stream";
  file.read = [bytes](std::uint64_t offset, char* out, std::size_t length) {
    bytes->copy(out, length, static_cast<std::size_t>(offset));
  };
  serveFile(res, std::move(file), ctx.faults.snapshot(), ctx.stopping);
}

void reportForm(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx) {
  const QueryPairs fields = decodeFormFields(req.body);
  // The form is decoded ahead of the log call so that its fields are recorded even when the
  // request is then held or refused.
  ctx.log.record(req, &fields);
  if (heldSilent(ctx)) return;
  const Faults faults = ctx.faults.snapshot();
  if (faults.has(Fault::Mail500)) {
    return failWith(res, 500, "Внутренняя ошибка сервера");
  }
  if (faults.has(Fault::ReportRedirect)) {
    // A client that follows this turns the post into a GET of a page that
    // answers OK but takes no report.
    res.status = 302;
    res.set_header("Location", ctx.baseUrl() + "/mail/sent");
    res.set_content("Found", "text/plain");
    return;
  }
  res.set_content("OK", "text/plain");
}

}  // namespace

// The handlers hold ctx by reference, so it must outlive the server's use of these routes.
void addMakerSiteRoutes(httplib::Server& server, ServiceContext& ctx) {
  server.Get("/version_2", [&ctx](const httplib::Request& req, httplib::Response& res) {
    versionFile(req, res, ctx);
  });
  server.Get(kProgramPath, [&ctx](const httplib::Request& req, httplib::Response& res) {
    programFile(req, res, ctx);
  });
  server.Post("/mail/", [&ctx](const httplib::Request& req, httplib::Response& res) {
    reportForm(req, res, ctx);
  });
  // Where the redirecting report form sends its client: a page that says
  // all went well, though no report comes with a GET.
  server.Get("/mail/sent", [&ctx](const httplib::Request& req, httplib::Response& res) {
    ctx.log.record(req);
    res.set_content("OK", "text/plain");
  });
}

}  // namespace kalvora::demo
