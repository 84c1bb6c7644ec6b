#include "downloadwindow/BackgroundSync.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

BackgroundSync& BackgroundSync::Shared() {
  static BackgroundSync sync;
  return sync;
}

BackgroundSync::~BackgroundSync() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundSync::Request(const std::shared_ptr<File>& file) {
  if (!file || !file->fd.Ok()) return;
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    if (std::find(waiting_.begin(), waiting_.end(), file) != waiting_.end()) return;
    // Only a thread with nothing to do waits for a request: the rest cost no wake-up.
    first = waiting_.empty();
    waiting_.push_back(file);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  if (first) wake_.notify_one();
}

void BackgroundSync::Run() {
  std::unique_lock lock(mutex_);
  auto last = std::chrono::steady_clock::now() - kSpacing;
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // stopped, nothing left
    // Each sync makes the file system commit, which every writer on it then waits for: a
    // sync at most this often, with all that came meanwhile.
    wake_.wait_until(lock, last + kSpacing, [this] { return stop_; });
    last = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<File>> files = std::move(waiting_);
    waiting_.clear();
    lock.unlock();
    for (const std::shared_ptr<File>& file : files) {
      // fsync, not fdatasync: a folder's new names are its metadata.
      if (fsync(file->fd.Get()) != 0) {
        int none = 0;
        file->error.compare_exchange_strong(none, errno != 0 ? errno : EIO);
      }
    }
    files.clear();  // a file let go of meanwhile closes here
    lock.lock();
  }
}
