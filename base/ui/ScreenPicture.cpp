/*
 * Show chooses a path once, when the window is first exposed, and keeps it. Decide checks that the
 * picture's pixels can go to the X server unconverted, then sets up the graphics context and
 * shared memory. Put copies the changed rows into Qt's back buffer and sends the same rows to the
 * window. When Put declines, that showing falls back to a repaint, while the path stays direct for
 * the next one.
 */
#include "base/ui/ScreenPicture.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kalvora {
namespace {

// The bytes of a PutImage request before its pixels.
constexpr uint64_t kPutImageHeader = 24;

xcb_connection_t* X11Connection() {
  if (!qApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Whether the display keeps pixels of `depth` under `visual` as a QImage
// RGB32 keeps them: 32 bits, blue in the lowest byte, least significant
// byte first.
bool SamePixels(xcb_connection_t* connection, uint8_t depth, xcb_visualid_t visual) {
  // Three things must agree: the byte order on both sides, the storage size of a pixel, and the
  // colour masks of the visual.
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
      QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
    return false;
  }
  bool thirtyTwoBits = false;
  // Depth counts the meaningful bits, not the stored ones: pixels of depth 24 may take 32 bits,
  // and only this list tells.
  for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
       xcb_format_next(&format)) {
    if (format.data->depth == depth)
      thirtyTwoBits = format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
  }
  if (!thirtyTwoBits) return false;
  // Visuals are listed by screen and depth, so all are searched until the id matches; an id not
  // found counts as unsuitable.
  for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen.data); depths.rem;
         xcb_depth_next(&depths)) {
      for (auto type = xcb_depth_visuals_iterator(depths.data); type.rem;
           xcb_visualtype_next(&type)) {
        if (type.data->visual_id != visual) continue;
        return depths.data->depth == depth && type.data->red_mask == 0xff0000 &&
               type.data->green_mask == 0x00ff00 && type.data->blue_mask == 0x0000ff;
      }
    }
  }
  return false;
}

}  // namespace

ScreenPicture::ScreenPicture(QWidget* widget) : widget_(widget) {}

ScreenPicture::~ScreenPicture() {
  // Asked for anew instead of using connection_, because the application, and its connection with
  // it, may already be gone. In that case shared_ is told before it is destroyed.
  xcb_connection_t* connection = X11Connection();
  if (shared_ && !connection) shared_->ConnectionGone();
  shared_.reset();
  if (gc_ != 0 && connection) xcb_free_gc(connection, gc_);
}

ScreenPicture::Path ScreenPicture::Decide(size_t pictureBytes) {
  xcb_connection_t* connection = X11Connection();
  // On a scaled screen a picture's pixel is no longer one pixel of the window.
  if (!connection || widget_->devicePixelRatioF() != 1.0) return Path::Repaint;
  // The rows go into the main window's own X window, which a native window
  // of the widget or of a parent between would cover.
  if (widget_->internalWinId() != 0 || widget_->nativeParentWidget() != widget_->window())
    return Path::Repaint;
  const auto window = static_cast<xcb_window_t>(widget_->window()->winId());
  // These replies each cost a round trip to the server, which is acceptable because Decide runs
  // once. A null reply means failure and leads to the repaint path.
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr),
      &std::free);
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
      &std::free);
  if (!attributes || !geometry || !SamePixels(connection, geometry->depth, attributes->visual))
    return Path::Repaint;
  connection_ = connection;
  depth_ = geometry->depth;
  // Server resources are made only after all checks have passed, so on the repaint path gc_ stays
  // 0 and the destructor has nothing to free.
  gc_ = xcb_generate_id(connection);
  xcb_create_gc(connection, gc_, window, 0, nullptr);
  shared_ = std::make_unique<XSharedMemory>(connection, pictureBytes);
  return Path::Direct;
}

// In a picture 300 wide and 100 high, a change of 20 by 3 at (10, 5) becomes the rows (0, 5), 300
// by 3.
void ScreenPicture::Show(const QImage& picture, const QRect& changed) {
  // Whole rows: they lie one after another in the picture's memory.
  const QRect rows = QRect(0, changed.top(), picture.width(), changed.height()) & picture.rect();
  if (rows.isEmpty()) return;
  // Until the window is exposed the choice stays open and the widget is repainted.
  if (path_ == Path::Undecided) {
    const QWindow* shown = widget_->window()->windowHandle();
    if (widget_->isVisible() && shown && shown->isExposed())
      path_ = Decide(static_cast<size_t>(picture.sizeInBytes()));
  }
  if (path_ != Path::Direct || !Put(picture, rows)) widget_->update(changed);
}

bool ScreenPicture::Put(const QImage& picture, const QRect& rows) {
  QBackingStore* store = widget_->backingStore();
  xcb_connection_t* connection = connection_;
  // Without padding between rows, a single copy or request can cover them all.
  if (!store || !widget_->isVisible() || picture.format() != QImage::Format_RGB32 ||
      picture.bytesPerLine() != picture.width() * 4)
    return false;
  // Three rows of 300 pixels make 3 * 1200 = 3600 bytes. The server's limit below is counted in
  // units of four bytes, hence the factor there.
  const uint64_t bytes = static_cast<uint64_t>(rows.height()) * picture.bytesPerLine();
  const bool shared = Shared() && bytes <= shared_->SlotBytes();
  // A request longer than the server takes would end the whole connection.
  if (!shared && bytes + kPutImageHeader > uint64_t{xcb_get_maximum_request_length(connection)} * 4)
    return false;
  const QRect place(widget_->mapTo(widget_->window(), rows.topLeft()), rows.size());
  // The back buffer, as Qt paints into it: Qt waits there for the X server
  // should it still be reading that part from an earlier showing.
  store->beginPaint(place);
  // Only a back buffer that is a QImage can be written directly; with another kind the cast gives
  // null and the widget repaints.
  auto* buffer = dynamic_cast<QImage*>(store->paintDevice());
  // The copy below does no clipping, so the whole place must lie inside the buffer.
  const bool fits = buffer && buffer->depth() == 32 && buffer->devicePixelRatio() == 1.0 &&
                    buffer->rect().contains(place);
  if (fits) {
    const auto rowBytes = static_cast<size_t>(picture.width()) * 4;
    for (int y = 0; y < rows.height(); ++y) {
      std::memcpy(buffer->scanLine(place.top() + y) + static_cast<size_t>(place.left()) * 4,
                  picture.constScanLine(rows.top() + y), rowBytes);
    }
  }
  // Closes beginPaint even when nothing was copied.
  store->endPaint();
  if (!fits) return false;
  const auto window = static_cast<xcb_window_t>(widget_->window()->winId());
  const auto width = static_cast<uint16_t>(rows.width());
  const auto height = static_cast<uint16_t>(rows.height());
  const auto x = static_cast<int16_t>(place.left());
  const auto y = static_cast<int16_t>(place.top());
  if (shared) {
    // The slot starts with the first changed row, not the picture's, so the request reads from 0,
    // 0.
    std::memcpy(shared_->NextSlot(), picture.constScanLine(rows.top()), bytes);
    xcb_shm_put_image(connection, window, gc_, width, height, 0, 0, width, height, x, y, depth_,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, /*send_event=*/0, shared_->Segment(),
                      shared_->SlotOffset());
  } else {
    // xcb has copied or sent the pixels when this returns, so the picture may change afterwards.
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, width, height, x, y, 0,
                  depth_, static_cast<uint32_t>(bytes), picture.constScanLine(rows.top()));
  }
  // Without this the request could sit in xcb's output buffer and the picture would appear late.
  xcb_flush(connection);
  return true;
}

}  // namespace kalvora
