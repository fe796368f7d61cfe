#include "upkeep/core/SendError.h"

#include "net/HttpClient.h"

namespace kalvora {

void TSendError::Execute() {
  {
    // A client of its own with no cookie store: the report carries nothing
    // of the user's log-in.
    HttpClient client(nullptr);
    const HttpPage reply =
        client.Post(job_.makerSite + kReportPath, kFormContentType, ReportFormBody(job_.reportSender, job_.report));
    (void)reply.Text();
  }
  if (job_.end) (*job_.end)();
}

}  // namespace kalvora
