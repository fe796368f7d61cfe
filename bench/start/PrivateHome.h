#pragma once
// A home of its own for the programs the benchmark starts, so that they
// read none of the developer's settings and reach none of the developer's
// services. HOME and the XDG folders point into a temporary folder; the
// session bus points at a socket nobody listens on, so no keyring is asked
// (the program then keeps the password in memory, as on a machine without
// one) and nothing is started on demand; what else names the developer's
// session (sound server, accessibility bus, Qt's settings) is cleared. The
// program's data folder holds a connection file that points at `hostPort`
// and settings that start it quietly. Set for this process, so every
// program it starts inherits it; QT_QPA_PLATFORM and DISPLAY are kept.
#include <string>

#include "tests/support/TempDir.h"

namespace kalvora::bench {

class PrivateHome {
 public:
  explicit PrivateHome(const std::string& hostPort);

 private:
  test::TempDir root_{"kalvora-bench-home"};
};

}  // namespace kalvora::bench
