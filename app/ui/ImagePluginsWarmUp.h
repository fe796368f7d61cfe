#pragma once
// Loads Qt's image format plugins on a thread of its own while the main
// window is made. Qt opens every image plugin it has (gif, ico, jpeg with
// libjpeg) the first time it reads any picture file, to ask each whether it
// reads that format; the style's group box frame, a picture file, does that
// in the first painting, some 3 ms on the user-interface thread between the
// window's making and its showing. Made after the application object, which
// knows where the plugins are; the thread is joined when this goes.
#include <thread>

namespace kalvora {

class ImagePluginsWarmUp {
 public:
  ImagePluginsWarmUp();

 private:
  std::jthread thread_;
};

}  // namespace kalvora
