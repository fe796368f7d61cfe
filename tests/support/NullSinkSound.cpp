/*
 * Runs a private pulseaudio process whose socket lies in a fresh temporary folder, and points
 * PULSE_SERVER at it once it answers. If a step fails, `server_` stays or becomes null and the
 * environment is left alone.
 */
#include "tests/support/NullSinkSound.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>

#include "tests/support/WaitFor.h"

namespace kalvora::test {

NullSinkSound::NullSinkSound() {
  if (!OnPath("pulseaudio")) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "kalvora-sound-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) return;
  folder_ = pattern;
  const std::filesystem::path socket = folder_ / "pulse.socket";
  server_ = std::make_unique<BackgroundProcess>(std::vector<std::string>{
      "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
      std::string("--load=module-null-sink sink_name=") + kSinkName,
      "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket.string()});
  // The socket appears once the server takes connections.
  WaitFor([&] { return !server_->alive() || std::filesystem::exists(socket); },
          std::chrono::seconds(10));
  // The wait also ends on an early exit or the time limit, so both conditions are tested again.
  if (std::filesystem::exists(socket) && server_->alive()) {
    address_ = "unix:" + socket.string();
    setenv("PULSE_SERVER", address_.c_str(), 1);
  } else {
    server_.reset();
  }
}

NullSinkSound::~NullSinkSound() {
  server_.reset();
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

}  // namespace kalvora::test
