#pragma once
// The worker that posts an error report to the maker's mail form and then
// ends the program.
#include <functional>
#include <memory>
#include <string>

#include "base/WorkerThread.h"
#include "net/HttpClient.h"
#include "upkeep/core/ErrorReport.h"
#include "upkeep/core/ProgramEnd.h"

namespace kalvora {

struct SendErrorJob {
  std::string makerSite;     // scheme and host, no trailing slash
  std::string reportSender;  // the address named in field f1
  ErrorReport report;
  // Shared by every sender of the run, so the program ends once.
  std::shared_ptr<EndOnce> end;
  // Called from the sender's thread when its post failed (not when it was
  // stopped), so the window can offer the send again.
  std::function<void()> failed;
};

// Frees itself when its run ends. A post that fails (no connection, or any
// answer but a 2xx, a redirect included) ends only the sender:
// the program stays as it was and the user may try again. Stopped at the
// program's end, it cuts its post and ends nothing.
class TSendError : public WorkerThread {
 public:
  // A client of its own with no cookie store: the report carries nothing
  // of the user's log-in.
  explicit TSendError(SendErrorJob job)
      : WorkerThread(LogArea::Upkeep),
        job_(std::move(job)),
        client_(std::make_shared<HttpClient>(nullptr)) {
    // A redirect would turn the post into a GET that carries no report:
    // it is an answer like any other that is not a success.
    client_->maxRedirects = 0;
    SetAbort([client = client_] { client->Abort(); });
  }

 protected:
  void Execute() override;

 private:
  void Failed();

  SendErrorJob job_;
  std::shared_ptr<HttpClient> client_;
};

}  // namespace kalvora
