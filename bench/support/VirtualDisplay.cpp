/*
 * Settles the display in the constructor and passes the choice on through environment variables,
 * so it must run before the QApplication that reads them is built.
 */
#include "bench/support/VirtualDisplay.h"

#include <cstdlib>

namespace kalvora::bench {

VirtualDisplay::VirtualDisplay() {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as unset.
  if (display && *display) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    name_ = std::string("X display ") + display;
    return;
  }
  server_ = std::make_unique<test::XvfbServer>();
  if (server_->started()) {
    setenv("DISPLAY", server_->display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    name_ = "Xvfb " + server_->display();
    return;
  }
  server_.reset();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace kalvora::bench
