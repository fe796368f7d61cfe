#pragma once
#include <QString>
#include <stdexcept>

namespace kalvora {

class TMainForm;

// The error "kalvora:forceerror" raises, so the error handling can be tried.
class EForcedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs `text` when it is exactly one of the six service words and answers
// whether it was; any other text is left to the search.
bool RunServiceWord(TMainForm& form, const QString& text);

}  // namespace kalvora
