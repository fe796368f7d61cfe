#pragma once
// The worker that posts an error report to the maker's mail form and then
// ends the program.
#include <memory>
#include <string>

#include "base/WorkerThread.h"
#include "upkeep/core/ErrorReport.h"
#include "upkeep/core/ProgramEnd.h"

namespace kalvora {

struct SendErrorJob {
  std::string makerSite;     // scheme and host, no trailing slash
  std::string reportSender;  // the address named in field f1
  ErrorReport report;
  // Shared by every sender of the run, so the program ends once.
  std::shared_ptr<EndOnce> end;
};

// Frees itself when its run ends. A post that fails ends only the sender:
// the program stays as it was and the user may try again.
class TSendError : public WorkerThread {
 public:
  explicit TSendError(SendErrorJob job) : job_(std::move(job)) {}

 protected:
  void Execute() override;

 private:
  SendErrorJob job_;
};

}  // namespace kalvora
