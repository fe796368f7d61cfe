#pragma once
#include <QString>

namespace kalvora {

class TMainForm;

// Runs the command of a service word typed into the search box; false when
// `text` is none of them and is to be searched for.
bool RunServiceWord(TMainForm& form, const QString& text);

}  // namespace kalvora
