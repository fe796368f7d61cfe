#pragma once
// What the request handlers share: the options, the catalogue, the log-in
// state, the fault switches, the request log and the audio source.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "demo/Catalogue.h"
#include "demo/Crypto.h"
#include "demo/FaultSet.h"
#include "demo/Mp3Synth.h"
#include "demo/Options.h"
#include "demo/RequestLog.h"
#include "demo/Sessions.h"

namespace kalvora::demo {

struct ServiceContext {
  explicit ServiceContext(Options opts);

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }

  // Deterministic filler for /blob: the same bytes at the same offsets.
  void readBlob(std::uint64_t offset, char* out, std::size_t length) const;

  const Options options;
  int port = 0;
  const Catalogue catalogue;
  Sessions sessions;
  FaultSwitches faults;
  RequestLog log;
  Mp3Synth synth;
  std::unique_ptr<Ed25519Signer> signer;
  std::atomic<bool> stopping{false};
  // Track and blob bodies under way (size probes not counted).
  std::atomic<long> fileBodies{0};

 private:
  std::vector<char> blobPattern_;
};

}  // namespace kalvora::demo
