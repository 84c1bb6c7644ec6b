#pragma once

#include <chrono>

namespace links {

// The yield points of the link tools' loops. Inside a cooperative thread a pass gives the
// loop its turn once its slice of work is used up, so a large page or pattern keeps the
// windows alive without paying a thread switch on every pass; on the main stack it does
// nothing (processing events there could re-enter the caller).
class YieldSlice {
 public:
  static constexpr std::chrono::milliseconds kSlice{4};

  YieldSlice();
  // One pass ended.
  void Pass();

 private:
  std::chrono::steady_clock::time_point sliceStart_;
  bool inThread_;
};

}  // namespace links
