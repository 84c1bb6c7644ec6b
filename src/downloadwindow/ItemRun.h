#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "downloadwindow/ItemAttempt.h"
#include "platform/io/FolderItem.h"

// The run of the window's current item around its tries: which item it is (its record's key
// and its URL as given, login and all, before any translation; the URL field only shows it),
// the phase it is in, its tries (ItemAttempt) and what its end tells. The window asks it how an
// event is answered in the phase it arrives in; none infers the phase from other fields.
class ItemRun {
 public:
  enum class Phase {
    Idle,       // nothing runs: never started, stopped, or the queue ended
    Starting,   // the item is taken: translation, folder, the wait between items
    Probing,    // the probe asks for the file's size, name and version
    Single,     // over one connection
    Split,      // over five connections
    RetryWait,  // a try failed; the retry timer runs
    Joining,    // the five parts are joined
  };

  Phase Current() const { return phase_; }
  void Enter(Phase phase);
  // The run's transfers are let go of (the window's MP_Stop): a retry wait goes on, any other
  // phase ends.
  void EndRun() {
    if (phase_ != Phase::RetryWait) Enter(Phase::Idle);
  }
  // Called after every change of phase, whoever made it: what shows the phase follows it.
  void FollowPhase(std::function<void()> follow) { follow_ = std::move(follow); }
  // The item is being taken, probed, transferred or joined; an idle run and one waiting for
  // its retry have nothing going.
  bool Runs() const { return phase_ != Phase::Idle && phase_ != Phase::RetryWait; }

  // ---- Which item ------------------------------------------------------------------------

  // The item of record `key` begins its run with `url` as given. A retry or a restart of the
  // same item keeps what it began with (Holds).
  void Take(const std::string& key, const std::string& url);
  // The item is no longer the run's (it ended, or the user starts again): its tries, what its
  // end would tell and its identity go, and nothing runs.
  void Forget();
  bool Holds(const std::string& key) const { return !key_.empty() && key_ == key; }
  const std::string& Key() const { return key_; }
  const std::string& URL() const { return url_; }

  ItemAttempt& Attempt() { return attempt_; }
  const ItemAttempt& Attempt() const { return attempt_; }

  // ---- How events are answered -------------------------------------------------------------

  enum class StartAnswer { Start, Stop, None };
  // A start asked for: by the Download button (`byButton`), else by the start timer, a
  // hand-over or a list's read. Only the button stops what runs or waits; anything else finds
  // the waiting or running item going on (what came with it is queued behind it).
  StartAnswer OnStart(bool byButton) const;
  // The URL field takes typing only while no item runs or waits: during a run it shows the
  // item, and what is typed would change which item it is.
  bool FieldTakesTyping() const { return phase_ == Phase::Idle; }
  // The retry timer's turn is the waiting item's only.
  bool RetryDue() const { return phase_ == Phase::RetryWait; }
  // A join's report counts only while the run joins: beside the last segments (it takes each
  // part in as it completes) and after them.
  bool Joins() const { return phase_ == Phase::Split || phase_ == Phase::Joining; }

  // ---- What the end of a single transfer tells ------------------------------------------

  struct SingleEnd {
    bool complete = false;    // DownloadComplete came before Error
    bool verified = false;    // that completion matched the expected hash
    std::string historyName;  // the file name and size text for its history line
    std::string historySize;
    pf::FolderItem target;  // the file the transfer made or opened, as it reported it
  };
  SingleEnd& Single() { return single_; }
  const SingleEnd& Single() const { return single_; }

  // ---- The end --------------------------------------------------------------------------

  // The item of `key` has its end recorded (once).
  bool EndRecorded(const std::string& key) const { return !key.empty() && key == endRecorded_; }
  void RecordEnd(const std::string& key) { endRecorded_ = key; }
  const std::string& RecordedEnd() const { return endRecorded_; }
  // The history line of the end of `key` is in the list's journal with its record: its being
  // told is journaled too.
  void KeepEndLine(const std::string& key) { endLineKept_ = key; }
  bool EndLineKept(const std::string& key) const { return !key.empty() && key == endLineKept_; }
  // The end of `key` is told (its history line written): it is told once.
  void TellEnd(const std::string& key) { endTold_ = key; }
  bool EndTold(const std::string& key) const { return !key.empty() && key == endTold_; }

 private:
  Phase phase_ = Phase::Idle;
  std::string key_;
  std::string url_;
  ItemAttempt attempt_;
  SingleEnd single_;
  std::string endRecorded_;
  std::string endLineKept_;  // the last end whose history line is in the journal
  std::string endTold_;      // the last end whose history line is written
  std::function<void()> follow_;
};
