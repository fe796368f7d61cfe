#include "app/ui/ImagePluginsWarmUp.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace kalvora {

ImagePluginsWarmUp::ImagePluginsWarmUp() {
  // Qt keeps the plugins it loaded for the process and loads them under a
  // lock: a picture read meanwhile waits for this thread, then finds them.
  thread_ = std::jthread([] {
    QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    QBuffer device(&signature);
    device.open(QIODevice::ReadOnly);
    // Asking whether it can read is enough: that is where the plugins load.
    QImageReader reader(&device, "png");
    (void)reader.canRead();
  });
}

}  // namespace kalvora
