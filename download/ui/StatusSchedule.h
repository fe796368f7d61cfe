#pragma once
// How the download list's status hand-overs are timed in the program: on the
// user-interface thread, after the delay the status board asks for.
#include "download/core/DownloadSink.h"

namespace kalvora {

DownloadHost::Schedule UiThreadSchedule();

}  // namespace kalvora
