#include "upkeep/core/SendError.h"

#include "net/HttpClient.h"

namespace kalvora {

void TSendError::Execute() {
  {
    const HttpPage reply =
        client_->Post(job_.makerSite + kReportPath, kFormContentType, ReportFormBody(job_.reportSender, job_.report));
    (void)reply.Text();
  }
  if (job_.end && !Terminated()) (*job_.end)();
}

}  // namespace kalvora
