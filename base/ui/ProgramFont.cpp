/*
 * Builds an 8-point font whose three families are tried in order until one exists.
 */
#include "base/ui/ProgramFont.h"

#include <QStringList>

namespace kalvora {

QFont ProgramFont() {
  QFont font;
  font.setFamilies(
      {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPointSize(8);
  return font;
}

}  // namespace kalvora
