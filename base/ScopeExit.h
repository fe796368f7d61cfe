#pragma once
// Runs a step when the scope ends, however it ends: the one way to undo a
// flag, a hand-over or a claim on every path out of a function, thrown
// exceptions included.
#include <utility>

namespace kalvora {

template <typename Step>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Step step) : step_(std::move(step)) {}
  ~ScopeExit() { step_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Step step_;
};

}  // namespace kalvora
