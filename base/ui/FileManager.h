#pragma once
// The desktop's file manager showing a file: through its FileManager1
// interface on the session bus, which opens the folder with the file
// selected, where one answers; else the folder opens as any other URL.
#include <QDBusConnection>
#include <QString>

namespace kalvora {

// Returns at once; the folder is opened once the bus has said no.
void ShowInFileManager(const QString& file,
                       const QDBusConnection& bus = QDBusConnection::sessionBus());

}  // namespace kalvora
