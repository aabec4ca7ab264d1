// A guard that runs an action when its scope ends, on every path out of it.
//
//   ScopeExit restore([&] { tokenizer.SetSkipKinds(saved); });
//
// The action runs once, from the destructor, whether the scope is left
// normally or by an exception. Release() cancels it. An action that throws
// while the scope is left by an exception would end the program, so actions
// must not throw; a guard whose action may fail wraps it itself and decides
// what a failure means there. Because destructors never throw, the guard is
// for closing what a scope opened (a mark, a lock, an update bracket, a
// saved setting), not for work whose failure must be reported.
#pragma once

#include <type_traits>
#include <utility>

namespace qor {

template <typename F>
class ScopeExit {
 public:
  static_assert(std::is_nothrow_move_constructible_v<F> || std::is_copy_constructible_v<F>,
                "the action must be movable or copyable");

  explicit ScopeExit(F action) noexcept(std::is_nothrow_move_constructible_v<F>) : action_(std::move(action)) {}
  ~ScopeExit() {
    if (active_) action_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ScopeExit(ScopeExit&&) = delete;
  ScopeExit& operator=(ScopeExit&&) = delete;

  // The action will not run.
  void Release() noexcept { active_ = false; }

 private:
  F action_;
  bool active_ = true;
};

template <typename F>
ScopeExit(F) -> ScopeExit<F>;

}  // namespace qor
