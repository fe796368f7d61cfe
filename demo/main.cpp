// kalvora-demo-service: the demo music service. See demo/README.md.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

#include "demo/DemoServer.h"
#include "demo/Options.h"

namespace {

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kalvora::demo;
  try {
    const Options options = parseOptions(argc, argv);
    if (options.help) {
      std::fputs(usageText().c_str(), stdout);
      return 0;
    }
    // The stop signals are taken by one thread with sigwait, so the server
    // is stopped from ordinary code rather than from a signal handler; every
    // thread started later inherits the blocked mask.
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    DemoServer server(options);
    const int port = server.bind();
    std::thread waiter([&server, signals] {
      int received = 0;
      sigwait(&signals, &received);
      server.stop();
    });
    std::printf("listening on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);

    const bool served = server.run();
    // Wakes the waiter when the server ended on its own.
    // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread): the waiter sigwaits for it
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return served ? 0 : 1;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "kalvora-demo-service: %s\n%s", e.what(), usageText().c_str());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kalvora-demo-service: %s\n", e.what());
    return 1;
  }
}
