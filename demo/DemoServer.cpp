#include "demo/DemoServer.h"

#include <httplib.h>

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "demo/Routes.h"
#include "demo/SearchPage.h"
#include "demo/ServiceContext.h"

namespace kalvora::demo {
namespace {

// Enough workers for a few dozen slow or stalled clients plus the idle
// keep-alive connections, so a stalled file never starves a page.
constexpr std::size_t kWorkers = 64;

}  // namespace

DemoServer::DemoServer(Options options)
    : ctx_(std::make_unique<ServiceContext>(std::move(options))),
      server_(std::make_unique<httplib::Server>()) {
  ctx_->faults.replace(ctx_->options.faults);
  server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  // The head and the body of an answer go out in two writes. With Nagle's
  // wait on, the body's last part on a kept-alive connection waited for the
  // client's delayed acknowledgement, some 40 ms a page; a client that
  // opened a connection for every page never saw it, so peers measured on
  // one connection were slowed by the service rather than by their work.
  server_->set_tcp_nodelay(true);
  server_->set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, const std::exception_ptr& error) {
        std::string what = "unknown error";
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        std::fprintf(stderr, "kalvora-demo-service: %s %s: %s\n", req.method.c_str(),
                     req.path.c_str(), what.c_str());
        res.status = 500;
        res.set_content(renderErrorPage(500, "Внутренняя ошибка сервера"), kHtml1251);
      });
  addMusicServiceRoutes(*server_, *ctx_);
  addFileRoutes(*server_, *ctx_);
  addMakerSiteRoutes(*server_, *ctx_);
  addControlRoutes(*server_, *ctx_);
}

// Defined here, where both owned types are complete, as unique_ptr needs. Members are destroyed in
// reverse order, so the server goes before the context its handlers refer to.
DemoServer::~DemoServer() = default;

int DemoServer::bind() {
  const int wanted = ctx_->options.port;
  int port = wanted;
  if (wanted == 0) {
    port = server_->bind_to_any_port("127.0.0.1");
  } else if (!server_->bind_to_port("127.0.0.1", wanted)) {
    port = -1;
  }
  if (port <= 0) throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(wanted));
  // With a wanted port of 0 the real number is known only now.
  ctx_->port = port;
  return port;
}

bool DemoServer::run() { return server_->listen_after_bind(); }

void DemoServer::stop() {
  ctx_->stopping.store(true);
  server_->stop();
}

}  // namespace kalvora::demo
