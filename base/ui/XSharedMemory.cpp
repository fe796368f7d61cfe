/*
 * Maps one block of memory that this process writes and the X server reads. The constructor stops
 * at the first step that fails, leaving segment_ at 0. NextSlot moves slot_, so SlotOffset must be
 * read after it to match the slot just written.
 */
#include "base/ui/XSharedMemory.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <cstdlib>
#include <memory>

namespace kalvora {
namespace {

constexpr int kSlots = 2;

// Whether the server reads segments handed over as file descriptors.
bool ServerTakesFileDescriptors(xcb_connection_t* connection) {
  // This reply belongs to the connection and must not be freed, unlike the version reply below.
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (!extension || !extension->present) return false;
  const std::unique_ptr<xcb_shm_query_version_reply_t, decltype(&std::free)> version(
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr),
      &std::free);
  return version && (version->major_version > 1 ||
                     (version->major_version == 1 && version->minor_version >= 2));
}

}  // namespace

XSharedMemory::XSharedMemory(xcb_connection_t* connection, size_t slotBytes)
    : connection_(connection), slotBytes_(slotBytes) {
  if (slotBytes == 0 || !ServerTakesFileDescriptors(connection)) return;
  const size_t bytes = slotBytes * kSlots;
  const int fd = memfd_create("kalvora-picture", MFD_CLOEXEC);
  if (fd < 0) return;
  void* memory = ftruncate(fd, static_cast<off_t>(bytes)) == 0
                     ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
  if (memory == MAP_FAILED) {
    close(fd);
    return;
  }
  memory_ = static_cast<uint8_t*>(memory);
  // The descriptor goes to the server and is closed once sent.
  const uint32_t segment = xcb_generate_id(connection);
  // Waits for the server's answer; if it refuses, memory_ stays mapped until the destructor.
  if (xcb_generic_error_t* error = xcb_request_check(
          connection, xcb_shm_attach_fd_checked(connection, segment, fd, /*read_only=*/1))) {
    std::free(error);
    return;
  }
  segment_ = segment;
}

XSharedMemory::~XSharedMemory() {
  // Zero after ConnectionGone, so a dead connection is not used here.
  if (segment_ != 0) {
    xcb_shm_detach(connection_, segment_);
    xcb_flush(connection_);
  }
  if (memory_) munmap(memory_, slotBytes_ * kSlots);
}

uint8_t* XSharedMemory::NextSlot() {
  // slot_ starts at 1, so with 4096-byte slots the offsets run 0, 4096, 0.
  slot_ = (slot_ + 1) % kSlots;
  return memory_ + SlotOffset();
}

}  // namespace kalvora
