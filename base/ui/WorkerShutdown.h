#pragma once
// The program's end for its worker threads.
class QCoreApplication;

namespace kalvora {

// Once the application's event loop has ended (aboutToQuit), and so before
// any window or object the workers report to is destroyed, every worker
// thread of the program is stopped and joined; one that waits for the
// user-interface thread then is released instead of blocking the end.
void JoinWorkersAtQuit(QCoreApplication& app);

}  // namespace kalvora
