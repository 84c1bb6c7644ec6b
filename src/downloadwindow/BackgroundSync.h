#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/io/UniqueFd.h"

// Brings files' written bytes to the disk on a thread of its own, so that the loop never waits
// for a disk: a write is in the page cache at once (a killed process loses none of it), and on
// the disk within about kSpacing. Requests that come meanwhile are met together: a quick run
// of appends costs a sync a second, not one each.
class BackgroundSync {
 public:
  static constexpr std::chrono::milliseconds kSpacing{1000};

  // A file held open for its syncs; it closes once the owner and every sync waiting let go.
  struct File {
    explicit File(int fd) : fd(fd) {}
    pf::io::UniqueFd fd;
    // The errno of the first sync that failed, 0 while none did: what was written may not
    // be on disk.
    std::atomic<int> error{0};
  };

  static BackgroundSync& Shared();
  BackgroundSync() = default;
  // Syncs what still waits, then the thread ends.
  ~BackgroundSync();
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;

  // `file` (a file, or a folder after a name changed in it) is synced soon.
  void Request(const std::shared_ptr<File>& file);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<File>> waiting_;
  bool stop_ = false;
  std::thread thread_;
};
