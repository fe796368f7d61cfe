#include "app/ui/ProgramLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>

#include "base/Log.h"

namespace kalvora {

ProgramLanguage::ProgramLanguage(const QLocale& desktop) {
  const QString catalogues = CatalogueFolder();
  // The language for messages (LANGUAGE, LC_MESSAGES, LANG), not the one
  // for numbers. "C" asks for no translation, as gettext reads it: the
  // source's Russian.
  const QStringList wanted = desktop.uiLanguages();
  const QLocale::Language first =
      wanted.isEmpty() ? QLocale::C : QLocale(wanted.front()).language();
  if (first == QLocale::Russian || first == QLocale::C) {
    language_ = QStringLiteral("ru");
  } else if (program_.load(desktop, QStringLiteral("kalvora"), QStringLiteral("_"), catalogues)) {
    language_ = program_.language().section(QLatin1Char('_'), 0, 0);
  } else if (program_.load(QStringLiteral("kalvora_en"), catalogues)) {
    language_ = QStringLiteral("en");
  } else {
    // A broken install: the program still works, in its source language.
    LogWarning(LogArea::App,
               "no catalogue in " + catalogues.toStdString() + ": the windows stay in Russian");
    language_ = QStringLiteral("ru");
  }
  if (!program_.isEmpty()) programInstalled_ = QCoreApplication::installTranslator(&program_);
  if (qt_.load(QStringLiteral("qtbase_") + language_,
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    qtInstalled_ = QCoreApplication::installTranslator(&qt_);
}

ProgramLanguage::~ProgramLanguage() {
  if (qtInstalled_) QCoreApplication::removeTranslator(&qt_);
  if (programInstalled_) QCoreApplication::removeTranslator(&program_);
}

QString ProgramLanguage::CatalogueFolder() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kalvora/translations");
}

}  // namespace kalvora
