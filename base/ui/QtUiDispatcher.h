#pragma once
#include "base/UiDispatcher.h"

namespace kalvora {

// Hands work to the Qt user-interface thread.
class QtUiDispatcher final : public UiDispatcher {
 public:
  void Post(std::function<void()> task) override;
  void Send(std::function<void()> task) override;
  static QtUiDispatcher& Instance();
};

}  // namespace kalvora
