/*
 * Builds an icon from the PNG files found beside the program and passes it to the theme lookup as
 * the fallback.
 */
#include "app/ui/AppIcon.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "base/Version.h"

namespace kalvora {

QIcon AppIcon() {
  const QString id = QLatin1String(kAppId);
  const QString icons =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../share/icons/hicolor/");
  QIcon beside;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString file =
        icons + QStringLiteral("%1x%1/apps/").arg(size) + id + QStringLiteral(".png");
    // Sizes without a file are skipped; with none found the fallback is a null icon.
    if (QFileInfo::exists(file)) beside.addFile(file, QSize(size, size));
  }
  return QIcon::fromTheme(id, beside);
}

}  // namespace kalvora
