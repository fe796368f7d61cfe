#pragma once
#include "base/UiDispatcher.h"

namespace kalvora {

// Hands work to the Qt user-interface thread. It stops by itself when the
// application object goes away: nobody would run its tasks after that.
class QtUiDispatcher final : public UiDispatcher {
 public:
  static QtUiDispatcher& Instance();

 protected:
  bool Deliver(std::function<void()> task) override;
  bool DeliverAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
  bool OnUiThread() const override;
  void RunHere(const std::function<void()>& task) override;
};

}  // namespace kalvora
