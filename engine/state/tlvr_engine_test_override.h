// Test overrides: the one kind of seam through which a test of the suite puts
// its own action in place of a routine of the engine, to drive the routines
// around it without the whole model the replaced one needs (the run driver
// without a refinement, the reader of the global lines without phase
// blocks). A routine that holds one starts with
//     if (Run_Lsq_Cycles_Override) { Run_Lsq_Cycles_Override(status, np); return; }
// and otherwise does its own work. Only the tests and the pattern generator
// under scripts/ set one: unset, as in every run of px2k or wpx2k, each
// routine runs in full. The tests' fresh state (Engine_Test_State) clears
// every override.
#pragma once

#include <functional>
#include <utility>  // forward, move

namespace tlvr::engine {

template <class Signature>
class Test_Override;

template <class Result, class... Arguments>
class Test_Override<Result(Arguments...)> {
 public:
  // A test's action (a lambda, a function) in the routine's place; nullptr
  // gives the routine back its own body.
  Test_Override& operator=(std::function<Result(Arguments...)> action) {
    action_ = std::move(action);
    return *this;
  }
  // True while a test's action is set.
  explicit operator bool() const noexcept { return static_cast<bool>(action_); }
  Result operator()(Arguments... arguments) const { return action_(std::forward<Arguments>(arguments)...); }

 private:
  std::function<Result(Arguments...)> action_;
};

}  // namespace tlvr::engine
