// Linked into every core test program.
//
// The program stops and joins its workers before main returns; a test program
// must as well. A worker whose run has returned may still be unwinding its
// thread when the process exits, and libcurl's TLS library cleans up at exit
// by deleting the thread keys that worker's own clean-up needs: its per-thread
// error state is then lost and reported as a leak.
#include <gtest/gtest.h>

#include "base/WorkerRegistry.h"

namespace {

class WorkersJoinedAtEnd final : public ::testing::Environment {
 public:
  void TearDown() override {
    kalvora::WorkerRegistry& workers = kalvora::WorkerRegistry::Program();
    workers.StopAll();
    workers.JoinAll();
  }
};

// gtest owns the environment once it is added.
[[maybe_unused]] const auto* const kJoined =
    ::testing::AddGlobalTestEnvironment(new WorkersJoinedAtEnd);

}  // namespace
