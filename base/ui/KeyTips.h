#pragma once
// A control's tooltip names the keys that work it, as "Найти (Return)": the
// keys in the platform's own words, which Qt's catalogue translates.
#include <QKeySequence>
#include <QString>
#include <initializer_list>

namespace kalvora {

inline QString KeyText(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); }

inline QString WithKeys(const QString& tip, std::initializer_list<QKeySequence> keys) {
  QString named;
  for (const QKeySequence& k : keys) {
    if (!named.isEmpty()) named += QStringLiteral(", ");
    named += KeyText(k);
  }
  return tip + QStringLiteral(" (") + named + QLatin1Char(')');
}

}  // namespace kalvora
