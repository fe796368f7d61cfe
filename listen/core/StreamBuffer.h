#pragma once
// The memory one stream's file is kept in: a fixed span of address space
// reserved up front, of which only the pages written take memory. Its data
// never moves, so it never needs a second copy while it grows, and what it
// may hold is bounded whatever a server sends.
#include <cstddef>

namespace kalvora {

class StreamBuffer {
 public:
  // Reserves room for `capacity` bytes; throws std::bad_alloc when the
  // address space cannot be had.
  explicit StreamBuffer(size_t capacity);
  ~StreamBuffer();
  StreamBuffer(StreamBuffer&& other) noexcept;
  StreamBuffer& operator=(StreamBuffer&& other) noexcept;
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  // Appends what fits; returns how many bytes were kept.
  size_t Append(const char* data, size_t size);

  const char* Data() const { return data_; }
  size_t Size() const { return size_; }
  bool Full() const { return size_ == capacity_; }

 private:
  void Release();

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace kalvora
