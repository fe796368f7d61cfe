/*
 * Checks MD5 digests of streams, files and the running program itself, written as 32 upper-case
 * hex digits. A stream is digested from its beginning wherever it stood and is then put back to
 * that place, even when reading fails. Known vectors establish the values, and the later stream
 * tests compare against a digest of the same data read from the start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/support/TempDir.h"
#include "upkeep/core/FileDigest.h"

namespace kalvora {
namespace {

struct Rfc1321Case {
  const char* input;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5, in upper case.
const Rfc1321Case kRfc1321[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "D174AB98D277D9F5A5611C2C9F419D9F"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

// The sequence starts 7, 138, 18 and repeats after 251 bytes. Since 4096 is no multiple of 251,
// neighbouring blocks differ, and a skipped or repeated block changes the digest.
std::string PatternBytes(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + 7) % 251);
  return data;
}

TEST(FileDigest, Rfc1321SuiteThroughStreamsAndFiles) {
  test::TempDir dir;
  for (const auto& c : kRfc1321) {
    SCOPED_TRACE(c.input);
    std::istringstream stream(c.input);
    EXPECT_EQ(DigestToHex(StreamDigest(stream)), c.digest);

    const auto file = dir.path() / "input";
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before it is read. Binary mode keeps them unchanged.
    std::ofstream(file, std::ios::binary) << c.input;
    EXPECT_EQ(FileDigest(file), c.digest);
  }
}

// The first byte 0x0A must print as "0A", not "A"; otherwise the text would be shorter than 32
// digits.
TEST(FileDigest, HexKeepsLeadingZeroOfEachByte) {
  Digest digest{};
  digest[0] = 0x0A;
  digest[15] = 0xF0;
  EXPECT_EQ(DigestToHex(digest), "0A0000000000000000000000000000F0");
}

TEST(FileDigest, StreamLeftMidwayIsDigestedWholeAndPutBack) {
  // Larger than one block, and not a multiple of it, so a read loop that
  // starts where the stream stood or stops at a block edge shows.
  const std::string data = PatternBytes(3 * 4096 + 1000);
  std::istringstream whole(data);
  const std::string expected = DigestToHex(StreamDigest(whole));

  // 5000 lies inside the second 4096-byte block, and the last start is the very end, where a
  // digest of just the rest would be that of empty input.
  for (const std::streamoff start :
       {static_cast<std::streamoff>(0), static_cast<std::streamoff>(5000),
        static_cast<std::streamoff>(data.size())}) {
    SCOPED_TRACE(start);
    std::istringstream stream(data);
    stream.seekg(start);
    EXPECT_EQ(DigestToHex(StreamDigest(stream)), expected);
    EXPECT_EQ(stream.tellg(), std::streampos(start));
    EXPECT_TRUE(stream.good());
  }

  std::istringstream readToEnd(data);
  // The iterators read from the buffer directly and leave the stream's state flags alone, so the
  // peek below is needed to bring about the end-of-file state.
  std::string sink((std::istreambuf_iterator<char>(readToEnd)), std::istreambuf_iterator<char>());
  readToEnd.peek();  // sets eofbit
  EXPECT_EQ(DigestToHex(StreamDigest(readToEnd)), expected);
  EXPECT_EQ(readToEnd.tellg(), std::streampos(static_cast<std::streamoff>(data.size())));
}

// Serves `data` but fails every read that reaches `failAt`.
class FailingBuffer : public std::streambuf {
 public:
  FailingBuffer(std::string data, size_t failAt) : data_(std::move(data)), failAt_(failAt) {}

 protected:
  int_type underflow() override {
    // An exception thrown here during a read is caught by the istream, which sets badbit, so the
    // reader sees a failed stream rather than this exception.
    if (position_ >= failAt_) throw std::runtime_error("disk gone");
    if (position_ >= data_.size()) return traits_type::eof();
    const size_t end = std::min(failAt_, data_.size());
    char* begin = data_.data() + position_;
    setg(begin, begin, data_.data() + end);
    // position_ is the offset just behind the bytes handed out, not the one of the next byte to be
    // read.
    position_ = end;
    return traits_type::to_int_type(*begin);
  }
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    const off_type base = dir == std::ios_base::beg   ? 0
                          : dir == std::ios_base::end ? static_cast<off_type>(data_.size())
                                                      : Current();
    return seekpos(pos_type(base + offset), std::ios_base::in);
  }
  pos_type seekpos(pos_type target, std::ios_base::openmode) override {
    // Dropping the get area makes the next read call underflow, which serves bytes from the new
    // position instead of old ones.
    setg(nullptr, nullptr, nullptr);
    position_ = static_cast<size_t>(static_cast<off_type>(target));
    return target;
  }

 private:
  off_type Current() const {
    // Subtracts what was handed out but not yet read: after a seek to 1234 and one refill it is
    // 6000 - 4766 = 1234.
    return static_cast<off_type>(position_ - static_cast<size_t>(egptr() - gptr()));
  }
  std::string data_;
  size_t failAt_;
  size_t position_ = 0;
};

// The first 6000 bytes can be read and the next refill throws, so the failure comes after part of
// the data has been digested.
TEST(FileDigest, FailedReadThrowsAndStillPutsStreamBack) {
  FailingBuffer buffer(PatternBytes(10000), 6000);
  std::istream stream(&buffer);
  stream.seekg(1234);
  EXPECT_THROW(StreamDigest(stream), EDigestError);
  EXPECT_EQ(stream.tellg(), std::streampos(1234));
}

TEST(FileDigest, MissingFileIsAnError) {
  EXPECT_THROW(FileDigest("/nonexistent/kalvora/file"), EDigestError);
}

TEST(FileDigest, SelfDigestIsTheRunningProgramsFile) {
  const std::string self = SelfDigest();
  EXPECT_EQ(self, FileDigest(SelfExecutablePath()));
  EXPECT_EQ(self.find_first_not_of("0123456789ABCDEF"), std::string::npos) << self;
  EXPECT_EQ(self.size(), 32u);
}

// Nothing but letter case is forgiven: a trailing space, an empty text or a different last digit
// makes the texts unequal.
TEST(FileDigest, DigestTextsCompareIgnoringCaseOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"D41D8CD98F00B204E9800998ECF8427E", "d41d8cd98f00b204e9800998ecf8427e", true},
      {"D41D8CD98F00B204E9800998ECF8427E", "D41D8CD98F00B204E9800998ECF8427E", true},
      {"D41D8CD98F00B204E9800998ECF8427E", "D41D8CD98F00B204E9800998ECF8427F", false},
      {"D41D8CD98F00B204E9800998ECF8427E", "D41D8CD98F00B204E9800998ECF8427E ", false},
      {"D41D8CD98F00B204E9800998ECF8427E", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameDigestText(c.a, c.b), c.same) << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace kalvora
