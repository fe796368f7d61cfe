#pragma once
// An X server of its own for a test or a benchmark: Xvfb on a display
// number it picks itself, ended when this goes.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/BackgroundProcess.h"

namespace kalvora::test {

class XvfbServer {
 public:
  // One screen of `width` x `height` pixels, `depth` bits each; `more`
  // goes to Xvfb after the screen ("-extension", "MIT-SHM" to go without).
  explicit XvfbServer(int width = 1024, int height = 768, int depth = 24,
                      const std::vector<std::string>& more = {});
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Whether it takes connections; when not, display() is empty.
  bool started() const { return !display_.empty(); }
  // ":73", for DISPLAY.
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<BackgroundProcess> server_;
  std::string display_;
};

}  // namespace kalvora::test
