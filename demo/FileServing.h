#pragma once
// Sends a file body in pieces and applies the file faults: an error page
// instead of the file, a stall after the headers, a body cut off halfway,
// no Content-Length, a slow or a crawling body, a body that never ends.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "demo/FaultSet.h"

namespace httplib {
struct Response;
}

namespace kalvora::demo {

inline constexpr int kStallSeconds = 60;
inline constexpr std::uint64_t kSlowBytesPerSecond = 256 * 1024;
inline constexpr int kTrickleSecondsPerByte = 2;

struct ServedFile {
  std::uint64_t size = 0;
  std::string contentType;
  // Fills `length` bytes from `offset`; never asked for bytes past `size`.
  std::function<void(std::uint64_t offset, char* out, std::size_t length)> read;
  // The answer's status, and headers sent as they are when not empty.
  int status = 200;
  std::string etag;
  std::string lastModified;
  std::string contentRange;
  // Where `drop-mid-body` breaks the body off, in percent of `size`.
  int dropAtPercent = 50;
  // Bytes a second the body is held to (0: no limit).
  std::uint64_t bytesPerSecond = 0;
  // Held while the body goes out and let go just before its last piece
  // does (or when the answer ends any other way), so that whoever counts
  // bodies under way has counted this one out before its peer can have it
  // all and ask for the next.
  std::shared_ptr<void> inFlight;
};

// `stopping` turns true when the service shuts down; a stalled or slow
// answer then gives up at once.
void serveFile(httplib::Response& res, ServedFile file, const Faults& faults,
               const std::atomic<bool>& stopping);

}  // namespace kalvora::demo
