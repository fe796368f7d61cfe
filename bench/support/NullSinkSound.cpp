/*
 * Runs a private PulseAudio server on a socket in a fresh temporary folder and points PULSE_SERVER
 * at it once it is up. A null server_ marks each way this can fail, which is what running()
 * reports.
 */
#include "bench/support/NullSinkSound.h"

#include <stdlib.h>

#include <chrono>
#include <string>
#include <system_error>
#include <thread>

namespace kalvora::bench {

NullSinkSound::NullSinkSound() {
  if (!OnPath("pulseaudio")) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "kalvora-sound-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return;
  folder_ = pattern;
  const std::filesystem::path socket = folder_ / "pulse.socket";
  // -n skips the default start-up script, so only the two modules named here are loaded, and the
  // idle time of -1 keeps the server up between clients.
  server_ = std::make_unique<BackgroundProcess>(std::vector<std::string>{
      "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
      std::string("--load=module-null-sink sink_name=") + kSinkName,
      "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket.string()});
  // The socket appears once the server takes connections.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server_->alive() && !std::filesystem::exists(socket) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Both are checked, since a server that died may leave its socket file behind.
  if (std::filesystem::exists(socket) && server_->alive()) {
    setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
  } else {
    server_.reset();
  }
}

NullSinkSound::~NullSinkSound() {
  // The server goes first, as its socket lies in the folder removed next.
  server_.reset();
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

}  // namespace kalvora::bench
