#pragma once
// The service's request handlers, by role. Every handler records its
// request in the request log before it answers.
namespace httplib {
class Server;
}

namespace kalvora::demo {

struct ServiceContext;

// Log-in, log-in redirect target, search pages.
void addMusicServiceRoutes(httplib::Server& server, ServiceContext& ctx);
// Track files, /blob and /long.
void addFileRoutes(httplib::Server& server, ServiceContext& ctx);
// /version_2, the program file, the report form.
void addMakerSiteRoutes(httplib::Server& server, ServiceContext& ctx);
// /_demo/faults, and the answer for every other path; register it last.
void addControlRoutes(httplib::Server& server, ServiceContext& ctx);

inline constexpr const char* kHtml1251 = "text/html; charset=windows-1251";

}  // namespace kalvora::demo
