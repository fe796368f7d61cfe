#pragma once

namespace kalvora {

class TMainForm;

// The start-up comparison with the maker's version file.
class UpdateCheck {
 public:
  explicit UpdateCheck(TMainForm& form) : form_(form) {}
  void CheckForUpdate();

 private:
  TMainForm& form_;
};

}  // namespace kalvora
