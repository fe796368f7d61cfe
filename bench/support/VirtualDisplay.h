#pragma once
// Where a benchmark's windows go: the X display of DISPLAY when there is
// one, else an Xvfb server started for the run, else Qt's offscreen
// platform. DISPLAY and QT_QPA_PLATFORM are set for this process and the
// children it starts.
#include <memory>
#include <string>

#include "tests/support/XvfbServer.h"

namespace kalvora::bench {

class VirtualDisplay {
 public:
  VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // "X display :0", "Xvfb :73" or "offscreen", for the report.
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<test::XvfbServer> server_;
  std::string name_ = "offscreen";
};

}  // namespace kalvora::bench
