#pragma once
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>

class QComboBox;

namespace kalvora {

class LiveSettings;

// The error "kalvora:forceerror" raises, so the error handling can be tried.
class EForcedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the service words act on: the search box they were typed into, the
// settings whose flags two of them flip, and what belongs to other parts of
// the program.
struct ServiceWordTargets {
  QComboBox* SearchBox = nullptr;
  LiveSettings* settings = nullptr;
  // The digest of the program's own file, as 32 upper-case hex digits.
  std::function<std::string()> selfDigest;
  // Deletes the settings file and loads the settings afresh.
  std::function<void()> resetSettings;
  // Shows the update window modally.
  std::function<void()> openUpdateWindow;
};

// Runs `text` when it is exactly one of the six service words and answers
// whether it was; any other text is left to the search.
bool RunServiceWord(const ServiceWordTargets& targets, const QString& text);

}  // namespace kalvora
