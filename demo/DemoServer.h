#pragma once
// The HTTP server on 127.0.0.1 that plays every role of the service on one
// port: log-in, search pages, file host, maker's site, control.
#include <memory>

#include "demo/Options.h"

namespace httplib {
class Server;
}

namespace kalvora::demo {

struct ServiceContext;

class DemoServer {
 public:
  explicit DemoServer(Options options);
  ~DemoServer();
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  // Binds to the port of the options (0: a free one) and returns it.
  int bind();
  // Serves until stop(); false when serving could not start.
  bool run();
  // Any thread. Slow and stalled answers give up at once.
  void stop();

 private:
  std::unique_ptr<ServiceContext> ctx_;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace kalvora::demo
