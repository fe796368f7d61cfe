// The output that speaks to the desktop's sound server, against a real
// server with a null sink.
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/FileHandle.h"
#include "listen/core/AudioOutput.h"
#include "tests/support/EnvOverride.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/listen/SoundServerFixture.h"

namespace kalvora {
namespace {

using namespace std::chrono_literals;
using test::kSinkChannels;
using test::kSinkRate;
using test::ToneRenderer;
using test::WaitFor;

std::chrono::duration<double> FramesTime(size_t frames) {
  return std::chrono::duration<double>(static_cast<double>(frames) / kSinkRate);
}

double Rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (const int16_t sample : samples) sum += (sample / 32768.0) * (sample / 32768.0);
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

class PulseAudioOutputTest : public test::SoundServerTest {};

TEST_F(PulseAudioOutputTest, TheSinkPlaysWhatIsRendered) {
  struct Case {
    const char* name;
    double amplitude;
    double rmsAtLeast;
    double rmsAtMost;
  };
  // A sine's RMS is its amplitude over the square root of two.
  const Case cases[] = {
      {"a tone at half scale", 0.5, 0.32, 0.39},
      {"silence", 0.0, 0.0, 0.002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToneRenderer renderer(c.amplitude);
    auto output = MakePulseAudioOutput();
    ASSERT_TRUE(output->Open(kSinkRate, kSinkChannels, renderer.Fn()));
    ASSERT_TRUE(output->Start());
    // Heard from now on, by the output's account (a fresh null sink first
    // plays out the two seconds of silence it holds).
    ASSERT_TRUE(WaitFor([&] { return renderer.FirstBlockHeard(); }));
    test::SinkRecorder recorder;
    ASSERT_TRUE(WaitFor([&] { return recorder.Frames() >= kSinkRate / 2; }))
        << "parec recorded too little";
    const double rms = Rms(recorder.Samples(0));
    EXPECT_GE(rms, c.rmsAtLeast);
    EXPECT_LE(rms, c.rmsAtMost);
  }
}

TEST_F(PulseAudioOutputTest, FramesAreAskedForAtTheDevicesPace) {
  ToneRenderer renderer;
  auto output = MakePulseAudioOutput();
  ASSERT_TRUE(output->Open(kSinkRate, kSinkChannels, renderer.Fn()));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(output->Start());
  ASSERT_TRUE(WaitFor([&] { return renderer.Frames() >= kSinkRate; }));
  const auto elapsed = std::chrono::steady_clock::now() - started;
  // A second of sound has been asked for: no faster than it plays, give or
  // take what the server holds ahead (a device that does not pace asks
  // for it all at once).
  EXPECT_LE(FramesTime(renderer.Frames()), elapsed + 300ms);
}

TEST_F(PulseAudioOutputTest, EachBlockIsHeardAfterTheOneBefore) {
  ToneRenderer renderer;
  auto output = MakePulseAudioOutput();
  ASSERT_TRUE(output->Open(kSinkRate, kSinkChannels, renderer.Fn()));
  // A fresh null sink plays what comes in only once the two seconds of
  // silence it holds have gone: played once, it runs at the latency asked
  // for, as a desktop's sink does.
  ASSERT_TRUE(output->Start());
  ASSERT_TRUE(WaitFor([&] { return renderer.FirstBlockHeard(); }));
  output->Stop();
  // The server's buffer was emptied by the Stop: each start begins afresh.
  for (const char* round : {"a start", "another start"}) {
    SCOPED_TRACE(round);
    renderer.Forget();
    ASSERT_TRUE(output->Start());
    ASSERT_TRUE(WaitFor([&] { return renderer.Calls() >= 12; }));
    output->Stop();
    const std::vector<test::RenderedBlock> blocks = renderer.Blocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
      SCOPED_TRACE("block " + std::to_string(i));
      const auto ahead = blocks[i].heardAt - blocks[i].calledAt;
      EXPECT_GT(ahead, 0ms);
      EXPECT_LT(ahead, 1s);
      // Until the stream plays, the sink's latency is all the server says
      // of the first block, and a sink that makes room for a new stream
      // at once does not keep to it; from then on its figures are exact.
      if (i < 2) continue;
      // Heard right after the one before, which takes its own length to
      // play: not a fixed time after being asked for, which would match
      // only while each block were as long as the time between two asks.
      const std::chrono::duration<double> gap = blocks[i].heardAt - blocks[i - 1].heardAt;
      EXPECT_NEAR(gap.count(), FramesTime(blocks[i - 1].frames).count(), 0.005)
          << "blocks of " << blocks[i - 1].frames << " and " << blocks[i].frames << " frames";
    }
  }
}

TEST_F(PulseAudioOutputTest, NothingIsRenderedAfterStopUntilStart) {
  struct Case {
    const char* name;
    size_t callsBeforeStop;
    int rounds;
  };
  const Case cases[] = {
      {"stopped while playing", 3, 3},
      // Before the first block of the start has been asked for, often.
      {"stopped as soon as started", 0, 10},
  };
  ToneRenderer renderer;
  auto output = MakePulseAudioOutput();
  ASSERT_TRUE(output->Open(kSinkRate, kSinkChannels, renderer.Fn()));
  // How far the sink has played tells when the server would have asked
  // again.
  test::SinkRecorder recorder;
  for (const Case& c : cases) {
    for (int round = 0; round < c.rounds; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      const size_t before = renderer.Calls();
      ASSERT_TRUE(output->Start());
      ASSERT_TRUE(WaitFor([&] { return renderer.Calls() >= before + c.callsBeforeStop; }));
      output->Stop();
      const size_t stoppedAt = renderer.Calls();
      // A fifth of a second: several asks' worth.
      const size_t played = recorder.Frames();
      ASSERT_TRUE(WaitFor([&] { return recorder.Frames() >= played + kSinkRate / 5; }));
      EXPECT_EQ(renderer.Calls(), stoppedAt);
    }
  }
}

TEST_F(PulseAudioOutputTest, CloseIsSafeAtAnyTimeAndOpenWorksAgain) {
  ToneRenderer renderer;
  auto output = MakePulseAudioOutput();
  output->Close();
  EXPECT_FALSE(output->Start());
  output->Stop();
  ASSERT_TRUE(output->Open(kSinkRate, kSinkChannels, renderer.Fn()));
  output->Close();
  output->Close();
  EXPECT_FALSE(output->Start());
  ASSERT_TRUE(output->Open(kSinkRate, kSinkChannels, renderer.Fn()));
  ASSERT_TRUE(output->Start());
  EXPECT_TRUE(WaitFor([&] { return renderer.Calls() >= 2; }));
  // Destroyed while playing: its thread ends before the renderer goes.
  output.reset();
}

TEST_F(PulseAudioOutputTest, OpenRefusesWhatItCannotPlay) {
  struct Case {
    const char* name;
    int rate;
    int channels;
    bool withRender;
  };
  const Case cases[] = {
      {"no sample rate", 0, 2, true},
      {"no channels", 44100, 0, true},
      {"more channels than the server takes", 44100, 64, true},
      {"no render function", 44100, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToneRenderer renderer;
    auto output = MakePulseAudioOutput();
    EXPECT_FALSE(
        output->Open(c.rate, c.channels, c.withRender ? renderer.Fn() : AudioOutput::RenderFn()));
    EXPECT_FALSE(output->Start());
  }
}

TEST_F(PulseAudioOutputTest, TheDesktopSeesWhoPlays) {
  ToneRenderer renderer;
  auto output = MakePulseAudioOutput();
  ASSERT_TRUE(output->Open(kSinkRate, kSinkChannels, renderer.Fn()));
  const std::vector<std::string> properties = test::SinkInputProperties();
  for (const char* expected :
       {"application.name = Kalvora", "application.icon_name = io.github.kalvora.Kalvora",
        "media.role = music", "media.name = Playback"}) {
    EXPECT_NE(std::find(properties.begin(), properties.end(), expected), properties.end())
        << expected;
  }
}

// A socket that takes connections and never says a word.
class SilentListener {
 public:
  explicit SilentListener(const std::filesystem::path& path)
      : socket_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    listening_ =
        socket_.valid() &&
        ::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(socket_.get(), 8) == 0;
  }
  bool listening() const { return listening_; }

 private:
  FileHandle socket_;
  bool listening_ = false;
};

TEST_F(PulseAudioOutputTest, OpenGivesUpSoonWhenNoServerAnswers) {
  test::TempDir folder("kalvora-no-server");
  SilentListener silent(folder / "silent.socket");
  ASSERT_TRUE(silent.listening());
  const std::pair<const char*, std::string> servers[] = {
      {"nobody listening", "unix:" + (folder / "nobody.socket").string()},
      {"a listener that never answers", "unix:" + (folder / "silent.socket").string()},
  };
  for (const auto& [name, server] : servers) {
    SCOPED_TRACE(name);
    test::EnvOverride pointAt("PULSE_SERVER", server);
    ToneRenderer renderer;
    auto output = MakePulseAudioOutput();
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(output->Open(kSinkRate, kSinkChannels, renderer.Fn()));
    // Generous: what matters is that it does not hang.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
    EXPECT_FALSE(output->Start());
    output->Close();
  }
}

// The unprivileged user (and group) of Debian.
constexpr uid_t kNobody = 65534;

// Runs `body` in a child process with a home of its own in `home` and no
// server named, as a user whom libpulse would start a server for (it never
// does so for root); the child's exit status, or -1.
int InChildWithoutServer(const std::filesystem::path& home, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(120);
    ::unsetenv("PULSE_SERVER");
    ::unsetenv("DISPLAY");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    ::setenv("PULSE_CLIENTCONFIG", (home / "client.conf").c_str(), 1);
    ::_exit(body());
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PulseAudioOutputTest, OpenNeverStartsAServer) {
  struct Case {
    const char* name;
    std::function<int()> connect;  // the child's exit status: 0 when it found no server
    bool startsOne;
  };
  const Case cases[] = {
      // The setting below does start one for a client that lets it: the
      // check would see one started.
      {"pactl, which lets libpulse start one",
       [] {
         // Its complaint that nothing answers is expected.
         const int quiet = ::open("/dev/null", O_WRONLY);
         ::dup2(quiet, STDOUT_FILENO);
         ::dup2(quiet, STDERR_FILENO);
         ::execlp("pactl", "pactl", "info", static_cast<char*>(nullptr));
         return 127;
       },
       true},
      {"the output",
       [] {
         ToneRenderer renderer;
         auto output = MakePulseAudioOutput();
         return output->Open(kSinkRate, kSinkChannels, renderer.Fn()) ? 1 : 0;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir home("kalvora-autospawn");
    const auto started = home / "server-started";
    // The "server" only leaves a mark and fails.
    test::WriteFile(home / "server.sh", "#!/bin/sh\ntouch '" + started.string() + "'\nexit 1\n");
    test::WriteFile(home / "client.conf",
                    "autospawn = yes\ndaemon-binary = " + (home / "server.sh").string() + "\n");
    std::filesystem::create_directory(home / "run");
    std::filesystem::permissions(home / "server.sh", std::filesystem::perms(0755));
    for (const auto& owned : {home.path(), home / "run"}) {
      if (::geteuid() == 0) {
        ASSERT_EQ(::chown(owned.c_str(), kNobody, kNobody), 0);
      }
      std::filesystem::permissions(owned, std::filesystem::perms(0700));
    }
    const int status = InChildWithoutServer(home.path(), c.connect);
    EXPECT_NE(status, 120) << "could not become an unprivileged user";
    EXPECT_NE(status, 127) << "could not run the client";
    if (!c.startsOne) {
      EXPECT_EQ(status, 0) << "found a server where there is none";
    }
    EXPECT_EQ(std::filesystem::exists(started), c.startsOne);
  }
}

}  // namespace
}  // namespace kalvora
