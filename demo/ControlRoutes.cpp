/*
 * Reads and replaces the fault switches over HTTP and answers otherwise unmatched paths with a 404
 * page. The handlers log the request before anything else and hold the shared context by
 * reference, so it must outlive the server.
 */
#include <httplib.h>

#include "demo/Routes.h"
#include "demo/SearchPage.h"
#include "demo/ServiceContext.h"

namespace kalvora::demo {
namespace {

void setFaults(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx) {
  ctx.log.record(req);
  std::vector<std::string> unknown;
  const Faults faults = parseFaults(req.body, unknown);
  // One unknown name rejects the whole list, and the switches in force stay as they were.
  if (!unknown.empty()) {
    res.status = 400;
    res.set_content("unknown fault " + unknown.front() + "\n", "text/plain");
    return;
  }
  // An empty body parses to no faults and so clears every switch.
  ctx.faults.replace(faults);
  res.set_content(faults.describe() + "\n", "text/plain");
}

void showFaults(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx) {
  ctx.log.record(req);
  res.set_content(ctx.faults.snapshot().describe() + "\n", "text/plain");
}

void unknownPath(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx) {
  ctx.log.record(req);
  res.status = 404;
  res.set_content(renderErrorPage(404, "Страница не найдена"), kHtml1251);
}

}  // namespace

void addControlRoutes(httplib::Server& server, ServiceContext& ctx) {
  server.Post("/_demo/faults", [&ctx](const httplib::Request& req, httplib::Response& res) {
    setFaults(req, res, ctx);
  });
  server.Get("/_demo/faults", [&ctx](const httplib::Request& req, httplib::Response& res) {
    showFaults(req, res, ctx);
  });
  const auto fallback = [&ctx](const httplib::Request& req, httplib::Response& res) {
    unknownPath(req, res, ctx);
  };
  // The library takes the first pattern that matches, in order of registration, so these must
  // follow all the specific routes.
  server.Get(".*", fallback);
  server.Post(".*", fallback);
  server.Put(".*", fallback);
  server.Delete(".*", fallback);
}

}  // namespace kalvora::demo
