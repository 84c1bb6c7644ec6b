#pragma once

#include <cstddef>

namespace pf::script {

// The bytes a run's texts and arrays hold. Each text and array the run made refers to its
// run's account and gives its bytes back when it goes, so the total follows what is alive,
// shared texts counted once, even after the run has ended.
class MemoryAccount {
 public:
  explicit MemoryAccount(size_t limit) : limit_(limit) {}

  // Throws ScriptRuntimeError when the total would pass the limit (0: none); nothing is
  // counted then.
  void Charge(size_t bytes);
  void Release(size_t bytes) { held_ -= bytes < held_ ? bytes : held_; }
  size_t held() const { return held_; }

 private:
  size_t held_ = 0;
  size_t limit_;
};

}  // namespace pf::script
