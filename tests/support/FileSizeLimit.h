#pragma once

#include <sys/resource.h>

#include <csignal>

namespace test {

// Lowers this process's file-size limit while it lives (the soft limit, so it can be raised
// again): a write past it fails with EFBIG, as on a full disk, instead of raising SIGXFSZ.
// Programs started meanwhile inherit both.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit r = old_;
    r.rlim_cur = bytes < old_.rlim_max ? bytes : old_.rlim_max;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  void Lift() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

}  // namespace test
