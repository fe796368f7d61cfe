#pragma once
// Memory shared with the X server (MIT-SHM), for pictures it reads from
// there instead of from the connection: putting a picture through the
// socket copied every byte through the kernel, most of the cost of a small
// picture shown 40 times a second. Two slots are used in turn, so a slot is
// written again only a whole picture after the request that reads it; the
// server handles requests in order, and long before that.
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace kalvora {

class XSharedMemory {
 public:
  // Two slots of `slotBytes` each, attached to `connection`'s server; not
  // open (Open() false) where the server lacks MIT-SHM 1.2 or refuses.
  XSharedMemory(xcb_connection_t* connection, size_t slotBytes);
  ~XSharedMemory();
  XSharedMemory(const XSharedMemory&) = delete;
  XSharedMemory& operator=(const XSharedMemory&) = delete;

  bool Open() const { return segment_ != 0; }
  size_t SlotBytes() const { return slotBytes_; }
  // The slot to write next, and its offset in the segment for the request.
  uint8_t* NextSlot();
  uint32_t SlotOffset() const { return static_cast<uint32_t>(slot_ * slotBytes_); }
  uint32_t Segment() const { return segment_; }
  // The connection has ended: the segment went with it, and only the
  // memory is left to release.
  void ConnectionGone() { segment_ = 0; }

 private:
  xcb_connection_t* connection_;
  size_t slotBytes_;
  uint8_t* memory_ = nullptr;
  uint32_t segment_ = 0;
  int slot_ = 1;
};

}  // namespace kalvora
