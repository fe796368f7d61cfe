#pragma once
// Reads the system's font configuration on a thread of its own while the
// application object is made. fontconfig reads dozens of configuration
// files the first time anything asks it for a font, several milliseconds
// that the main window's first caption would otherwise wait for on the
// user-interface thread; the application object meanwhile connects to the
// display and loads its plugins, which needs no fonts. Made before the
// application object; the thread is joined when this goes.
#include <thread>

namespace kalvora {

class FontConfigWarmUp {
 public:
  FontConfigWarmUp();

 private:
  std::jthread thread_;
};

}  // namespace kalvora
