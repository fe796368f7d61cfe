#pragma once
// Range requests on the service's files: "Range: bytes=N-" (or N-M) answered
// with 206 and Content-Range, 416 past the end, If-Range honoured against
// the file's ETag or Last-Modified; the switch `ignore-ranges` answers every
// request with the whole file.
#include "demo/FaultSet.h"
#include "demo/FileServing.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace kalvora::demo {

// Narrows `file` to the range `req` asks for. Returns false when the answer
// is already made (416); serve `file` otherwise.
bool applyRange(const httplib::Request& req, httplib::Response& res, ServedFile& file,
                const Faults& faults);

}  // namespace kalvora::demo
