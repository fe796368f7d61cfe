#include "upkeep/core/SendError.h"

#include <exception>
#include <string>

#include "base/Log.h"
#include "net/HttpClient.h"
#include "net/HttpStatus.h"

namespace kalvora {

void TSendError::Failed() {
  if (job_.failed && !Terminated()) job_.failed();
}

void TSendError::Execute() {
  const std::string url = job_.makerSite + kReportPath;
  try {
    const HttpPage reply =
        client_->Post(url, kFormContentType, ReportFormBody(job_.reportSender, job_.report));
    if (!IsSuccessStatus(reply.status)) {
      LogWarning(LogArea::Upkeep, "error report not taken by " + UrlForLog(url) + ": status " +
                                      std::to_string(reply.status));
      Failed();
      return;
    }
  } catch (const std::exception& error) {
    LogWarning(LogArea::Upkeep, "error report not sent to " + UrlForLog(url) + ": " + error.what());
    Failed();
    return;
  }
  if (job_.end && !Terminated()) (*job_.end)();
}

}  // namespace kalvora
