/*
 * Runs the music service's sign-in and its search. A login with the right email and password is
 * redirected with a ticket, login_done trades that ticket for a session cookie, and gsearch.php
 * shows results only to a request whose cookie holds a session. Each handler records the request
 * before it decides anything, and works from one snapshot of the faults, so a change midway does
 * not mix two sets within one answer.
 */
#include <httplib.h>

#include <charconv>
#include <chrono>
#include <thread>

#include "demo/Routes.h"
#include "demo/SearchPage.h"
#include "demo/SearchQuery.h"
#include "demo/ServiceContext.h"
#include "demo/UrlCoding.h"

namespace kalvora::demo {
namespace {

// Falls back to 0 for anything but a whole number that fits: 100 gives 100, while a missing or
// empty value, 100x, -5 or a number too large give 0.
std::size_t offsetValue(const std::optional<std::string>& text) {
  std::size_t offset = 0;
  if (!text || text->empty()) return 0;
  const auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), offset);
  if (ec != std::errc() || ptr != text->data() + text->size()) return 0;
  return offset;
}

void logIn(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx) {
  ctx.log.record(req);
  const QueryPairs query = splitQuery(req.target);
  // The bare front page is answered before the faults are looked at, so the login faults touch
  // only real login requests.
  if (queryValue(query, "act") != "login") {
    res.set_content(renderErrorPage(200, "Kalvora demo music service"), kHtml1251);
    return;
  }
  const std::string email = percentDecode(queryValue(query, "email").value_or(""));
  const std::string password = percentDecode(queryValue(query, "pass").value_or(""));
  const Faults faults = ctx.faults.snapshot();
  if (faults.has(Fault::SilentLogin)) {
    // Taken and recorded, never answered: the client waits until it gives
    // up or the service stops.
    while (!ctx.stopping.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return;
  }
  // With LoginNoRedirect on, the right password ends like a wrong one: the login form again, with
  // no ticket issued.
  if (email == ctx.options.email && password == ctx.options.password &&
      !faults.has(Fault::LoginNoRedirect)) {
    res.set_redirect(ctx.baseUrl() + "/login_done?ticket=" + ctx.sessions.issueTicket(), 302);
    return;
  }
  res.set_content(renderLoginPage(), kHtml1251);
}

void logInDone(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx) {
  ctx.log.record(req);
  if (ctx.faults.snapshot().has(Fault::LoginRedirectError)) {
    res.status = 500;
    res.set_content(renderErrorPage(500, "Внутренняя ошибка сервера"), kHtml1251);
    return;
  }
  const auto ticket = queryValue(splitQuery(req.target), "ticket");
  // The test for a missing ticket comes first, as the right-hand side reads its value. A session
  // is opened only past this point.
  if (!ticket || !ctx.sessions.redeemTicket(*ticket)) {
    res.status = 403;
    res.set_content(renderErrorPage(403, "Доступ запрещён"), kHtml1251);
    return;
  }
  res.set_header("Set-Cookie",
                 std::string(kSessionCookie) + "=" + ctx.sessions.openSession() + "; path=/");
  res.set_content(renderErrorPage(200, "Вы вошли на сайт"), kHtml1251);
}

void searchPage(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx) {
  ctx.log.record(req);
  const Faults faults = ctx.faults.snapshot();
  if (faults.has(Fault::SilentSearch)) {
    while (!ctx.stopping.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return;
  }
  // The one-time fault is taken only when Search500 is off, so the lasting fault does not use it
  // up. The result of take decides, not the snapshot, which may be out of date by then.
  if (faults.has(Fault::Search500) ||
      (faults.has(Fault::Search500Once) && ctx.faults.take(Fault::Search500Once))) {
    res.status = 500;
    res.set_content(renderErrorPage(500, "Внутренняя ошибка сервера"), kHtml1251);
    return;
  }
  const QueryPairs query = splitQuery(req.target);
  // A missing section counts as a wrong one, since an absent value differs from any text. Both
  // cases get the sign-in notice rather than an error status.
  if (!ctx.sessions.holdsSession(req.get_header_value("Cookie")) ||
      queryValue(query, "section") != "audio") {
    res.set_content(renderSignInNotice(), kHtml1251);
    return;
  }
  // Without a q the search runs on an empty text instead of failing.
  const SearchResult result =
      runSearch(ctx.catalogue, searchQueryDecode(queryValue(query, "q").value_or("")));
  res.set_content(renderSearchPage(result, offsetValue(queryValue(query, "offset")), faults),
                  kHtml1251);
}

}  // namespace

// As the handlers keep a reference to ctx, it has to live as long as the server may call them.
void addMusicServiceRoutes(httplib::Server& server, ServiceContext& ctx) {
  server.Get("/",
             [&ctx](const httplib::Request& req, httplib::Response& res) { logIn(req, res, ctx); });
  server.Get("/login_done", [&ctx](const httplib::Request& req, httplib::Response& res) {
    logInDone(req, res, ctx);
  });
  server.Get("/gsearch.php", [&ctx](const httplib::Request& req, httplib::Response& res) {
    searchPage(req, res, ctx);
  });
}

}  // namespace kalvora::demo
