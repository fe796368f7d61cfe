/*
 * Manages one private anonymous mapping that fills from the front and is unmapped on destruction
 * or when another buffer is moved in. Append keeps size_ within capacity_, so the room left never
 * wraps below zero. A moved-from buffer is empty with no capacity, and appending to it keeps
 * nothing.
 */
#include "listen/core/StreamBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace kalvora {

StreamBuffer::StreamBuffer(size_t capacity) : capacity_(capacity) {
  // mmap refuses a length of zero, so such a buffer stays null and counts as full from the start.
  if (capacity_ == 0) return;
  // No swap is promised for the span: pages are taken only as they are written.
  void* span = mmap(nullptr, capacity_, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (span == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(span);
}

StreamBuffer::~StreamBuffer() { Release(); }

StreamBuffer::StreamBuffer(StreamBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

StreamBuffer& StreamBuffer::operator=(StreamBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

size_t StreamBuffer::Append(const char* data, size_t size) {
  const size_t kept = std::min(size, capacity_ - size_);
  if (kept > 0) std::memcpy(data_ + size_, data, kept);
  size_ += kept;
  return kept;
}

void StreamBuffer::Release() {
  if (data_) munmap(data_, capacity_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

}  // namespace kalvora
