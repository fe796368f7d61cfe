/*
 * Turns a ServedFile into an HTTP answer and streams its body in pieces, while the faults alter
 * its pace, length or ending. serveFile sets the status and headers, then gives httplib a content
 * provider holding a shared Transfer. The library calls the provider with the current body offset,
 * and sendFrom paces, reads and writes one piece per call. The stopping flag is only pointed to,
 * so it must outlive the transfers.
 */
#include "demo/FileServing.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "demo/SearchPage.h"

namespace kalvora::demo {
namespace {

constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kSlowChunk = 16 * 1024;
// How often a waiting transfer looks at the stop flag and the peer.
constexpr auto kTick = std::chrono::milliseconds(20);

// Held through a shared_ptr by the provider, because the body is sent after serveFile has
// returned.
struct Transfer {
  ServedFile file;
  std::uint64_t stopAt = 0;  // the body ends (or breaks off) here
  bool stall = false;
  bool slow = false;
  bool trickle = false;
  bool endless = false;  // the file again and again after its end
  const std::atomic<bool>* stopping = nullptr;
  std::uint64_t bytesPerSecond = 0;
  // Released just before the last piece is written, or with the Transfer when the body breaks off
  // earlier.
  std::shared_ptr<void> inFlight;
  std::vector<char> buffer;
  std::chrono::steady_clock::time_point started;

  // Waits until `until`, or less when the service stops or the peer leaves.
  bool waitUntil(std::chrono::steady_clock::time_point until, httplib::DataSink& sink) const {
    while (std::chrono::steady_clock::now() < until) {
      if (stopping->load() || !sink.is_writable()) return false;
      std::this_thread::sleep_for(kTick);
    }
    return true;
  }

  // One piece of the body from `offset`; false ends the connection.
  bool sendFrom(std::uint64_t offset, httplib::DataSink& sink) {
    // The pacing below measures its due times from this moment.
    if (offset == 0) started = std::chrono::steady_clock::now();
    if (stall) {
      waitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(kStallSeconds), sink);
      return false;
    }
    if (offset >= stopAt && !endless) return false;
    // Past its end an endless body starts the file over; each piece ends
    // where the file does.
    const std::uint64_t at = endless ? offset % file.size : offset;
    // With an endless file of 300,000 bytes, offset 550,000 reads at 250,000 and has 50,000 left,
    // so the piece stops at the file's end.
    const std::uint64_t left = endless ? file.size - at : stopAt - offset;
    std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(slow ? kSlowChunk : kChunk, left));
    if (slow) {
      // The due time comes from the total offset, not from the previous piece, so small delays do
      // not add up.
      const auto due = started + std::chrono::microseconds(offset * 1000000 / kSlowBytesPerSecond);
      if (!waitUntil(due, sink)) return false;
    }
    if (bytesPerSecond > 0) {
      // Pieces of a twentieth of a second, so that the pace is even.
      length = static_cast<std::size_t>(
          std::min<std::uint64_t>(length, std::max<std::uint64_t>(1024, bytesPerSecond / 20)));
      // At 100,000 bytes per second a piece is at most 5,000 bytes, and offset 50,000 is due 500
      // ms after the start. Low rates still send up to 1,024 bytes at a time.
      const auto due = started + std::chrono::microseconds(offset * 1000000 / bytesPerSecond);
      if (!waitUntil(due, sink)) return false;
    }
    if (trickle) {
      // Overrides whatever piece size the steps above chose.
      length = 1;
      const auto due = started + std::chrono::seconds(offset * kTrickleSecondsPerByte);
      if (!waitUntil(due, sink)) return false;
    }
    buffer.resize(length);
    try {
      file.read(at, buffer.data(), length);
    } catch (const std::exception& e) {
      // The headers are out; all that is left is to break the body off.
      std::fprintf(stderr, "kalvora-demo-service: body read failed: %s\n", e.what());
      return false;
    }
    // Comes before the write, so that a client which has the whole body and asks for its next file
    // no longer finds this one counted.
    if (!endless && offset + length >= stopAt) inFlight.reset();
    return sink.write(buffer.data(), length);
  }
};

}  // namespace

void serveFile(httplib::Response& res, ServedFile file, const Faults& faults,
               const std::atomic<bool>& stopping) {
  if (faults.has(Fault::ErrorStatus)) {
    res.status = 404;
    res.set_content(renderErrorPage(404, "Файл не найден"), "text/html; charset=windows-1251");
    return;
  }
  res.status = file.status;
  if (!file.etag.empty()) res.set_header("ETag", file.etag);
  if (!file.lastModified.empty()) res.set_header("Last-Modified", file.lastModified);
  if (!file.contentRange.empty()) res.set_header("Content-Range", file.contentRange);
  // An empty file has no piece to send, so it gets a plain empty body; the two excepted faults
  // still need a provider to show their effect.
  if (file.size == 0 && !faults.has(Fault::Stall) && !faults.has(Fault::NoContentLength)) {
    res.set_content(std::string(), file.contentType);
    return;
  }
  auto transfer = std::make_shared<Transfer>();
  // The share is taken of the size to be served, which a range may already have narrowed:
  // 1,000,000 bytes at 40 percent stop at 400,000.
  transfer->stopAt = faults.has(Fault::DropMidBody)
                         ? file.size * static_cast<std::uint64_t>(file.dropAtPercent) / 100
                         : file.size;
  transfer->stall = faults.has(Fault::Stall);
  transfer->slow = faults.has(Fault::Slow);
  transfer->trickle = faults.has(Fault::Trickle);
  // The size test keeps sendFrom from taking a remainder by zero.
  transfer->endless = faults.has(Fault::EndlessBody) && file.size > 0;
  transfer->stopping = &stopping;
  transfer->bytesPerSecond = file.bytesPerSecond;
  // Moved out before the file itself, so that the Transfer holds the token in one place and
  // resetting it there really lets go.
  transfer->inFlight = std::move(file.inFlight);
  // Size and type are copied first because the file is moved away next.
  const std::uint64_t size = file.size;
  const std::string contentType = file.contentType;
  transfer->file = std::move(file);

  if (faults.has(Fault::NoContentLength) || transfer->endless) {
    res.set_chunked_content_provider(
        contentType, [transfer, size](std::size_t offset, httplib::DataSink& sink) {
          // done() ends the chunked body properly. A dropped body never gets here: its stopAt lies
          // below size, so sendFrom returns false first and the connection breaks without the
          // closing chunk.
          if (offset >= size && !transfer->stall && !transfer->endless) {
            sink.done();
            return true;
          }
          return transfer->sendFrom(offset, sink);
        });
    return;
  }
  // Announces the full size even when stopAt is smaller, so the client can tell that a dropped
  // body is incomplete.
  res.set_content_provider(static_cast<std::size_t>(size), contentType,
                           [transfer](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             return transfer->sendFrom(offset, sink);
                           });
}

}  // namespace kalvora::demo
