#pragma once
// The program's end for its worker threads.
class QCoreApplication;

namespace kalvora {

// Once the application's event loop has ended (aboutToQuit), and so before
// any window or object the workers report to is destroyed, every worker
// thread of the program is stopped and joined; one that waits for the
// user-interface thread then is released instead of blocking the end.
void JoinWorkersAtQuit(QCoreApplication& app);

// The same end at once, on the user-interface thread, for a window that
// ends the program itself: what a running download has stays in its part
// file and note, as a failure's does.
void StopAndJoinWorkers();

}  // namespace kalvora
