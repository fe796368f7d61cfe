#pragma once
#include <QFont>

namespace kalvora {

// The font every window of the program is drawn in: Tahoma 8 where it
// exists; Liberation Sans keeps its narrow metrics elsewhere.
QFont ProgramFont();

}  // namespace kalvora
