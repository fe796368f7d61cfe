#pragma once
// The language the program speaks: its own texts are Russian at the source,
// so a Russian desktop needs no catalogue of ours; any other gets the
// catalogue of its language where we ship one, English otherwise. Qt's own
// catalogue of the same language comes along, so the edit menus and the
// standard dialogs speak it too. Installed for the life of the object.
#include <QString>
#include <QTranslator>

class QLocale;

namespace kalvora {

class ProgramLanguage {
 public:
  explicit ProgramLanguage(const QLocale& desktop);
  ~ProgramLanguage();
  ProgramLanguage(const ProgramLanguage&) = delete;
  ProgramLanguage& operator=(const ProgramLanguage&) = delete;

  // "ru", "en", ...: what the windows speak.
  const QString& Language() const { return language_; }

  // Where the program's catalogues are: beside the program, as in the
  // build tree and under an install prefix.
  static QString CatalogueFolder();

 private:
  QString language_;
  QTranslator program_;
  QTranslator qt_;
  bool programInstalled_ = false;
  bool qtInstalled_ = false;
};

}  // namespace kalvora
