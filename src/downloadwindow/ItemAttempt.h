#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "downloadwindow/SplitFallback.h"
#include "http/AttemptLogins.h"
#include "platform/io/FileIdentity.h"
#include "transfer/CarriedAnswer.h"
#include "transfer/FileVersion.h"

// What the tries of one queue item know, from its start to its end: its URL, the
// version of the file the probe's answer named, its retries and how far they got, the partial
// file a retry goes on with, whether it went over to one connection, and, for the run of
// transfers now going, each segment's state. The window makes a new one when an item starts
// and names its URL (Begin) as each try starts; a retry of the same item keeps it and
// starts a new run (NewRun). Every segment request of either back end names its version, and
// an answer of another version restarts the item once (TakeVersionRestart). A resume over one
// connection names the version its partial file's mark keeps.
//
// The logins and own cookies of each origin the item meets are its too: every request of every
// road takes them from here (AttemptLogins), as it takes the version.
class ItemAttempt {
 public:
  static constexpr int kSegments = 5;

  // One segment of the current run.
  struct Segment {
    int32_t retries = 0;    // restarts without progress
    double reached = 0;     // the most its file held
    double tryBase = 0;     // the split's reach at its last failure
    bool onCurl = false;    // its last start was a curl one
    bool complete = false;  // its file holds its whole range
    pf::FileIdentity file;  // the file it completed
  };

  // The item's URL as handed over, as its first try starts (after any translation): a retry
  // goes on with it, wherever a redirect led. What else it knows stays.
  void Begin(const std::string& itemURL) { url_ = itemURL; }
  const std::string& URL() const { return url_; }

  // ---- The version -------------------------------------------------------------------------

  // The probe's answer named `version`: what the segments ask for and are judged by.
  void SawVersion(const transfer::FileVersion& version) { version_ = version; }
  const transfer::FileVersion& Version() const { return version_; }
  // A transfer met another version of the file: true when the item may start again from the
  // probe, once; a second change means a server that names a new version in every answer,
  // and the item then goes over one connection, where one answer carries the whole file.
  bool TakeVersionRestart();
  int32_t VersionRestarts() const { return versionRestarts_; }

  // ---- Logins ------------------------------------------------------------------------------

  // The login and own cookies of each origin the item meets, made from the item's URL as its
  // try starts; shared with the transfers, whose redirects ask it again.
  const std::shared_ptr<const http::AttemptLogins>& Logins() const { return logins_; }
  void SetLogins(std::shared_ptr<const http::AttemptLogins> logins) { logins_ = std::move(logins); }

  // ---- Retries -----------------------------------------------------------------------------

  // A try failed, having left the item with `reached` bytes: true when it is tried again
  // (at most `retries` times in a row without a try getting beyond every earlier one).
  bool Retry(double reached, int32_t retries);
  int32_t RetryCount() const { return retryCount_; }

  // The partial file a short body or a failed try left; the retry goes on with it.
  const std::string& ResumePartialName() const { return resumePartialName_; }
  void KeepPartial(const std::string& name) { resumePartialName_ = name; }
  // Why the body was last cut short ("" never).
  const std::string& ShortCause() const { return shortCause_; }
  void CutShort(const std::string& why) { shortCause_ = why; }

  // The probe's answer when it carried the whole file, for the transfer that follows it.
  void KeepCarried(transfer::CarriedAnswer answer) { carried_ = std::move(answer); }
  transfer::CarriedAnswer TakeCarried() { return carried_.Take(); }

  SplitFallback& Fallback() { return splitFallback_; }
  const SplitFallback& Fallback() const { return splitFallback_; }

  // ---- The current run's segments ----------------------------------------------------------

  // The run of transfers ended (a stop, a retry, the move to one connection): the segments'
  // state goes, what the item learnt stays.
  void NewRun() { segments_ = {}; }
  Segment& SegmentAt(int k) { return segments_[static_cast<size_t>(k)]; }
  const Segment& SegmentAt(int k) const { return segments_[static_cast<size_t>(k)]; }
  // Segment `k` failed while the split held `reached` bytes: true when it is started again.
  // A restart is spent unless the split moved on since the segment last failed.
  bool SegmentRetry(int k, double reached, int32_t retries);

 private:
  std::string url_;
  transfer::FileVersion version_;
  std::shared_ptr<const http::AttemptLogins> logins_;
  int32_t versionRestarts_ = 0;
  int32_t retryCount_ = 0;
  double retryReached_ = 0;
  std::string shortCause_;
  std::string resumePartialName_;
  SplitFallback splitFallback_;
  transfer::CarriedAnswer carried_;
  std::array<Segment, kSegments> segments_{};
};
