#include <httplib.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <thread>

#include "demo/FileRanges.h"
#include "demo/FileServing.h"
#include "demo/Routes.h"
#include "demo/SearchPage.h"
#include "demo/ServiceContext.h"
#include "demo/TrackFile.h"
#include "demo/VirtualMp3.h"

namespace kalvora::demo {
namespace {

constexpr std::uint64_t kMaxBlob = 64ull << 30;

template <typename T>
bool parseNumber(const std::string& text, T& out) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

void notFound(httplib::Response& res) {
  res.status = 404;
  res.set_content(renderErrorPage(404, "Файл не найден"), kHtml1251);
}

// The validators of a file: `changed-file` stands for a new upload at the
// same address, with other bytes, a new ETag and a later date.
void setValidators(ServedFile& file, const std::string& name, bool changed) {
  file.etag = "\"" + name + (changed ? "-2\"" : "-1\"");
  file.lastModified = changed ? "Thu, 02 Jan 2025 12:00:00 GMT" : "Wed, 01 Jan 2025 12:00:00 GMT";
}

// What `tagged-files` puts in front of a track: an ID3v2.3 tag with a
// title and an artist of its own, as an uploader's tagger leaves it, and
// some padding.
std::string uploadersTag() {
  const auto frame = [](std::string_view id, std::string_view text) {
    std::string out(id);
    const std::uint32_t size = static_cast<std::uint32_t>(text.size() + 1);
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((size >> shift) & 0xFF);
    out += std::string("\0\0\0", 3);  // no flags; ISO-8859-1
    out += text;
    return out;
  };
  std::string frames = frame("TIT2", "Uploaded Title") + frame("TPE1", "Uploaded Artist");
  frames.append(64, '\0');
  std::string tag = std::string("ID3\x03\0\0", 6);
  const std::uint32_t size = static_cast<std::uint32_t>(frames.size());
  for (int shift = 21; shift >= 0; shift -= 7) tag += static_cast<char>((size >> shift) & 0x7F);
  return tag + frames;
}

// Ranges, the drop point and the faults applied; then the body goes out.
void serve(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx,
           ServedFile file, const Faults& faults) {
  file.dropAtPercent = ctx.options.dropAtPercent;
  file.bytesPerSecond = ctx.options.throttle;
  if (!faults.has(Fault::ErrorStatus) && !applyRange(req, res, file, faults)) return;
  serveFile(res, std::move(file), faults, ctx.stopping);
}

void serveMp3(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx,
              const TrackAudio& audio, std::shared_ptr<void> inFlight = {}) {
  const Faults faults = ctx.faults.snapshot();
  const bool changed = faults.has(Fault::ChangedFile);
  // Another tone: the same frame sizes, other audio bytes.
  const int tone = changed ? (audio.tone + 1) % kToneCount : audio.tone;
  auto mp3 = std::make_shared<VirtualMp3>(
      ctx.synth.cycle(audio.kbps, 0),
      [&ctx, audio, tone] { return ctx.synth.cycle(audio.kbps, tone); }, audio.seconds,
      faults.has(Fault::TaggedFiles) ? uploadersTag() : std::string());
  ServedFile file;
  file.size = mp3->size();
  file.contentType = "audio/mpeg";
  file.read = [mp3](std::uint64_t offset, char* out, std::size_t length) {
    mp3->read(offset, out, length);
  };
  setValidators(file, trackFileName(audio), changed);
  file.inFlight = std::move(inFlight);
  serve(req, res, ctx, std::move(file), faults);
}

// A request that only asks for a file's size: a HEAD, or the program's
// size probe, which GETs and hangs up after the head.
bool isSizeProbe(const httplib::Request& req) {
  return req.method == "HEAD" || req.get_header_value("User-Agent") == "GetUrlSize";
}

// Keeps a size probe waiting without a byte of answer, up to the stall time
// or until the service stops; what comes after reaches no one waiting.
void holdProbe(httplib::Response& res, ServiceContext& ctx) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kStallSeconds);
  while (!ctx.stopping.load() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  res.status = 504;
  res.set_content(renderErrorPage(504, "Нет ответа"), kHtml1251);
}

// Records a file request; one that wants the body is counted among the
// bodies under way for as long as the token it gives lives.
std::shared_ptr<void> recordFileRequest(const httplib::Request& req, ServiceContext& ctx) {
  if (req.method != "GET" || isSizeProbe(req)) {
    ctx.log.record(req);
    return {};
  }
  const long transfers = ++ctx.fileBodies;
  ctx.log.record(req, nullptr, transfers);
  return std::shared_ptr<void>(nullptr, [&ctx](void*) { --ctx.fileBodies; });
}

void trackFile(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx) {
  std::shared_ptr<void> inFlight = recordFileRequest(req, ctx);
  long server = 0;
  long user = 0;
  if (!parseNumber(req.matches[1].str(), server) || !parseNumber(req.matches[2].str(), user)) {
    return notFound(res);
  }
  const auto audio = parseTrackFile(server, user, req.matches[3].str());
  if (!audio) return notFound(res);
  if (ctx.faults.snapshot().has(Fault::HungProbe) && audio->id % 10 == 1 && isSizeProbe(req)) {
    return holdProbe(res, ctx);
  }
  serveMp3(req, res, ctx, *audio, std::move(inFlight));
}

void longMp3(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx) {
  ctx.log.record(req);
  TrackAudio audio;
  audio.kbps = 320;
  if (!parseNumber(req.matches[1].str(), audio.seconds) || audio.seconds > kMaxSeconds) {
    return notFound(res);
  }
  serveMp3(req, res, ctx, audio);
}

void blob(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx) {
  std::shared_ptr<void> inFlight = recordFileRequest(req, ctx);
  std::uint64_t size = 0;
  if (!parseNumber(req.matches[1].str(), size) || size > kMaxBlob) return notFound(res);
  const Faults faults = ctx.faults.snapshot();
  const bool changed = faults.has(Fault::ChangedFile);
  ServedFile file;
  file.size = size;
  file.contentType = "application/octet-stream";
  file.read = [&ctx, changed](std::uint64_t offset, char* out, std::size_t length) {
    ctx.readBlob(offset, out, length);
    if (changed) {
      for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char>(out[i] ^ 0x5A);
    }
  };
  setValidators(file, "blob-" + std::to_string(size), changed);
  file.inFlight = std::move(inFlight);
  serve(req, res, ctx, std::move(file), faults);
}

}  // namespace

void addFileRoutes(httplib::Server& server, ServiceContext& ctx) {
  server.Get(
      R"(/cs(\d{1,9})/u(\d{1,12})/audio/([^/]+)\.mp3)",
      [&ctx](const httplib::Request& req, httplib::Response& res) { trackFile(req, res, ctx); });
  server.Get(R"(/long/(\d{1,6})\.mp3)", [&ctx](const httplib::Request& req,
                                               httplib::Response& res) { longMp3(req, res, ctx); });
  server.Get(R"(/blob/(\d{1,20}))",
             [&ctx](const httplib::Request& req, httplib::Response& res) { blob(req, res, ctx); });
}

}  // namespace kalvora::demo
