// Runs a callable when the scope ends, however it ends: the release of a
// handle, a library or a flag is written where it is taken.
#pragma once

#include <utility>

namespace veltrane {

template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

}  // namespace veltrane
