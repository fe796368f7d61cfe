// The tag writer over hostile names and hostile files: a name from any
// bytes, a file from any bytes (an uploader's broken tag among them), in
// memory through a file descriptor as the download's part file is.
//
// Layout: byte 0 holds the name's length; bit 0 of byte 1 says whether
// whole MPEG frames follow the fuzzer's file bytes; then the name, then the
// file.
#include <sys/mman.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevector.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/FileHandle.h"
#include "base/TextCodec.h"
#include "base/TrackName.h"
#include "base/Utf8.h"
#include "download/core/TrackTags.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::string FileBytes(int fd) {
  std::string bytes;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
    at += got;
  }
  return bytes;
}

// The ID3v2 tag at the front, as TagLib's own header reads its size.
size_t TagSize(std::string_view bytes) {
  if (bytes.size() < 10 || !bytes.starts_with("ID3")) return 0;
  const TagLib::ID3v2::Header header(TagLib::ByteVector(bytes.data(), 10));
  return std::min<size_t>(bytes.size(), header.completeTagSize());
}

size_t Characters(std::string_view utf8) {
  size_t count = 0;
  for (const char c : utf8)
    count += kalvora::IsUtf8Continuation(static_cast<unsigned char>(c)) ? 0 : 1;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string_view name = rest.substr(0, std::min<size_t>(data[0], rest.size()));
  rest.remove_prefix(name.size());
  std::string original(rest);
  if ((data[1] & 1) != 0) {
    for (int frame = 0; frame < 8; ++frame) {
      original += std::string("\xFF\xFB\x90\x00", 4);
      original.append(413, static_cast<char>(frame));
    }
  }

  for (const std::string_view part :
       {kalvora::SplitTrackName(name).artist, kalvora::SplitTrackName(name).title}) {
    const std::string clean = kalvora::CleanTagText(part);
    FUZZ_CHECK(kalvora::IsValidUtf8(clean));
    FUZZ_CHECK(Characters(clean) <= kalvora::kMaxTagTextCharacters);
    for (const char c : clean) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  }

  kalvora::FileHandle file(::memfd_create("track", MFD_CLOEXEC));
  FUZZ_CHECK(file.valid());
  FUZZ_CHECK(::write(file.get(), original.data(), original.size()) ==
             static_cast<ssize_t>(original.size()));
  const kalvora::TagResult result = kalvora::WriteTrackTags(file.get(), name);
  const std::string now = FileBytes(file.get());
  // Memory does not refuse a write: nothing is left half done.
  FUZZ_CHECK(result != kalvora::TagResult::Failed);
  if (result == kalvora::TagResult::Kept) {
    FUZZ_CHECK(now == original);
    return 0;
  }
  // A tag in front, and behind it the audio as it came.
  FUZZ_CHECK(now.starts_with("ID3"));
  FUZZ_CHECK(now.substr(TagSize(now)) == original.substr(TagSize(original)));
  const std::string title = kalvora::CleanTagText(kalvora::SplitTrackName(name).title);
  if (!title.empty()) {
    const std::string path = "/proc/self/fd/" + std::to_string(file.get());
    TagLib::MPEG::File read(path.c_str(), false);
    FUZZ_CHECK(read.hasID3v2Tag());
    FUZZ_CHECK(read.ID3v2Tag()->title().to8Bit(true) == title);
  }
  return 0;
}
