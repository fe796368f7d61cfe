// The mix the output thread plays: each stream at its volume, added up and
// held at full scale, with real streams decoding real files.
//
// The expected mix is worked out from what each stream gave per block (its
// position before and after), so it is exact whatever pace the decoder
// threads keep.
#include "listen/core/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "listen/core/AudioStream.h"
#include "tests/support/CannedHttpServer.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/listen/Mp3Fixtures.h"

namespace kalvora {
namespace {

using test::MakeMp3;
using test::ToneFile;

// More than one of the mixer's inner chunks, and not a multiple of one.
constexpr size_t kBlockFrames = 2500;
// How much of each track a case plays.
constexpr int64_t kPlayFrames = kEngineRate / 2;

int16_t Clamped(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

class MixerTest : public ::testing::Test {
 protected:
  struct Source {
    std::unique_ptr<AudioStream> stream;
    std::vector<int16_t> pcm;  // the whole file, decoded as the engine decodes it
    float volume = 1.0f;
  };

  std::string Serve(const std::string& path, const ToneFile& tone) {
    test::Route route;
    route.body = MakeMp3(tone);
    server_.Set(path, std::move(route));
    return server_.Url(path);
  }

  // A stream of `url` playing at `volume`, with the samples it will give.
  Source Playing(const std::string& url, float volume) {
    Source source;
    AudioStream::Options decodeOnly;
    decodeOnly.decodeOnly = true;
    const auto whole = AudioStream::Open(nullptr, url, nullptr, decodeOnly);
    EXPECT_NE(whole, nullptr);
    if (!whole) return source;
    std::vector<char> buffer(64 * 1024);
    std::vector<char> bytes;
    for (int64_t got;
         (got = whole->GetData(buffer.data(), static_cast<int64_t>(buffer.size()))) > 0;)
      bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
    source.pcm.resize(bytes.size() / sizeof(int16_t));
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(source.pcm.size() * 2),
              reinterpret_cast<char*>(source.pcm.data()));

    source.stream = AudioStream::Open(nullptr, url, nullptr, AudioStream::Options{});
    EXPECT_NE(source.stream, nullptr);
    if (!source.stream) return source;
    source.volume = volume;
    source.stream->SetVolume(volume);
    EXPECT_TRUE(source.stream->Play(false));
    return source;
  }

  static int64_t FramesPlayed(const Source& source) {
    return source.stream->Position() / kBytesPerFrame;
  }

  // Renders blocks until every source has played `frames` frames. Each
  // block is compared with the sum of what the sources gave for it, each
  // sample scaled by its volume and the sum held at full scale; `tolerance`
  // allows for the rounding of a volume between 0 and 1. A block in which a
  // source's decoder fell behind (it gave less than the block before its
  // end) is not compared: the mixer renders in chunks, and where in the
  // block the silence of the missing frames fell is not known here. Rendering
  // as fast as this does, that happens on a slow build, and at least one
  // block is compared. Returns every sample rendered.
  std::vector<int16_t> RenderAndCompare(Mixer& mixer, const std::vector<Source*>& sources,
                                        int64_t frames, int tolerance = 0) {
    std::vector<int16_t> all;
    int compared = 0;
    std::vector<int16_t> block(kBlockFrames * kEngineChannels);
    const bool played = test::WaitFor(
        [&] {
          std::vector<int64_t> before;
          for (const Source* source : sources) before.push_back(FramesPlayed(*source));
          std::fill(block.begin(), block.end(), int16_t{0x1234});
          mixer.Render(block.data(), kBlockFrames, std::chrono::steady_clock::now(), kEngineRate);
          std::vector<int64_t> sum(block.size(), 0);
          bool behind = false;
          for (size_t s = 0; s < sources.size(); ++s) {
            const Source& source = *sources[s];
            const int64_t gave = FramesPlayed(source) - before[s];
            EXPECT_GE(gave, 0);
            const auto left = static_cast<int64_t>(source.pcm.size() / kEngineChannels) - before[s];
            behind = behind || gave < std::min<int64_t>(left, kBlockFrames);
            for (size_t i = 0; i < static_cast<size_t>(gave) * kEngineChannels; ++i) {
              const size_t at = static_cast<size_t>(before[s]) * kEngineChannels + i;
              sum[i] +=
                  static_cast<int64_t>(static_cast<double>(source.pcm.at(at)) * source.volume);
            }
          }
          for (size_t i = 0; i < block.size() && !behind; ++i) {
            if (std::abs(block[i] - Clamped(sum[i])) > tolerance) {
              ADD_FAILURE() << "sample " << all.size() + i << " is " << block[i] << ", not "
                            << Clamped(sum[i]);
              return true;
            }
          }
          if (!behind) ++compared;
          all.insert(all.end(), block.begin(), block.end());
          return std::all_of(sources.begin(), sources.end(),
                             [&](const Source* source) { return FramesPlayed(*source) >= frames; });
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(played);
    EXPECT_GT(compared, 0);
    return all;
  }

  test::CannedHttpServer server_;
};

TEST_F(MixerTest, OneStreamAtEachVolume) {
  struct Case {
    const char* name;
    float volume;
    int tolerance;
  };
  const Case cases[] = {
      {"full volume passes the samples as they are", 1.0f, 0},
      {"half volume", 0.5f, 1},
      {"volume 0, as mute sets it", 0.0f, 0},
  };
  const std::string url = Serve("/tone.mp3", {.amplitude = 0.7, .seconds = 1.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Source source = Playing(url, c.volume);
    ASSERT_NE(source.stream, nullptr);
    Mixer mixer;
    mixer.Add(source.stream.get());
    const std::vector<int16_t> heard = RenderAndCompare(mixer, {&source}, kPlayFrames, c.tolerance);
    const int16_t peak = heard.empty() ? 0 : *std::max_element(heard.begin(), heard.end());
    if (c.volume == 0.0f) {
      EXPECT_EQ(peak, 0);
    } else {
      EXPECT_NEAR(peak, c.volume * 0.7 * 32767, 0.1 * 32767);
    }
    // Muted or not, the stream plays on.
    EXPECT_GE(FramesPlayed(source), kPlayFrames);
    mixer.Remove(source.stream.get());
  }
}

TEST_F(MixerTest, LoudStreamsTogetherAreHeldAtFullScale) {
  const std::string low = Serve("/low.mp3", {.frequency = 440, .amplitude = 0.8, .seconds = 1.0});
  const std::string high =
      Serve("/high.mp3", {.frequency = 1000, .amplitude = 0.8, .seconds = 1.0});
  Source first = Playing(low, 1.0f);
  Source second = Playing(high, 1.0f);
  ASSERT_NE(first.stream, nullptr);
  ASSERT_NE(second.stream, nullptr);
  Mixer mixer;
  mixer.Add(first.stream.get());
  mixer.Add(second.stream.get());
  const std::vector<int16_t> heard = RenderAndCompare(mixer, {&first, &second}, kPlayFrames);
  // The sum went past full scale both ways, and was held there rather than
  // wrapping round.
  EXPECT_GT(std::count(heard.begin(), heard.end(), std::numeric_limits<int16_t>::max()), 0);
  EXPECT_GT(std::count(heard.begin(), heard.end(), std::numeric_limits<int16_t>::min()), 0);
}

TEST_F(MixerTest, WithNoStreamTheOutputIsSilence) {
  const std::string url = Serve("/tone.mp3", {.amplitude = 0.5, .seconds = 1.0});
  Source source = Playing(url, 1.0f);
  ASSERT_NE(source.stream, nullptr);
  Mixer mixer;
  std::vector<int16_t> block(kBlockFrames * kEngineChannels, 0x1234);
  mixer.Render(block.data(), kBlockFrames, std::chrono::steady_clock::now(), kEngineRate);
  EXPECT_EQ(block, std::vector<int16_t>(block.size(), 0));

  // Once removed, a stream is neither heard nor moved on.
  mixer.Add(source.stream.get());
  RenderAndCompare(mixer, {&source}, kBlockFrames);
  mixer.Remove(source.stream.get());
  const int64_t stoppedAt = FramesPlayed(source);
  std::fill(block.begin(), block.end(), int16_t{0x1234});
  mixer.Render(block.data(), kBlockFrames, std::chrono::steady_clock::now(), kEngineRate);
  EXPECT_EQ(block, std::vector<int16_t>(block.size(), 0));
  EXPECT_EQ(FramesPlayed(source), stoppedAt);
}

}  // namespace
}  // namespace kalvora
