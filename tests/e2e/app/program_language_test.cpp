// The catalogue the desktop's language chooses, and Qt's own beside it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include "app/ui/ProgramLanguage.h"
#include "download/core/StatusText.h"
#include "download/ui/DownloadManager.h"

namespace kalvora {
namespace {

TEST(ProgramLanguage, TheDesktopsLanguageChoosesTheCatalogues) {
  struct Case {
    const char* locale;
    const char* language;
    const char* play;  // the tray's "Играть"
    const char* copy;  // Qt's own edit menu
  };
  const Case cases[] = {
      {"ru_RU", "ru", "Играть", "&Копировать"},
      // "C" asks for no translation: the source's Russian, Qt's too.
      {"C", "ru", "Играть", "&Копировать"},
      {"en_US", "en", "Play", "&Copy"},
      // No catalogue of its own: English, not the Russian source.
      {"de_DE", "en", "Play", "&Copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ProgramLanguage language{QLocale(QString::fromLatin1(c.locale))};
    EXPECT_EQ(language.Language(), QString::fromLatin1(c.language));
    EXPECT_EQ(QCoreApplication::translate("kalvora::TrayIcon", "Играть"),
              QString::fromUtf8(c.play));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QString::fromUtf8(c.copy));
  }
  {
    // A download's reason in English, a figure in it too.
    ProgramLanguage english{QLocale(QStringLiteral("en_US"))};
    EXPECT_NE(RowStatusText(FailureStatusText("связь прервана")).indexOf(QStringLiteral("Error: ")),
              -1);
    const QString large = RowStatusText(FailureStatusText("файл больше 256.00 MB"));
    EXPECT_TRUE(large.startsWith(QStringLiteral("Error: "))) << large.toStdString();
    EXPECT_TRUE(large.endsWith(QStringLiteral("256.00 MB"))) << large.toStdString();
    EXPECT_FALSE(large.contains(QStringLiteral("файл"))) << large.toStdString();
    // Progress figures stay as they are.
    EXPECT_EQ(RowStatusText("45% 3.20 MB 256 Kb/s"), QStringLiteral("45% 3.20 MB 256 Kb/s"));
  }
  // Each language's catalogues go with it.
  EXPECT_EQ(QCoreApplication::translate("kalvora::TrayIcon", "Играть"), QStringLiteral("Играть"));
}

}  // namespace
}  // namespace kalvora
