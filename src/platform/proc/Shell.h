#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Post.h"

class QProcess;

namespace pf {

// Runs one program at a time from an argument vector: no command interpreter ever sees the
// arguments, so quotes, "$()", ";", blanks and leading "-" or "@" arrive as they are.
//
// Completion is reported exactly once per accepted Execute, on a later turn of the event
// loop (never inside Execute), also when the program cannot be started. Close ends the
// program and cancels its completion. The Completed handler may start the next command, or
// destroy the shell. A running program is killed and reaped when the shell is destroyed.
class Shell {
 public:
  // ExitCode values that are not the program's own exit status.
  static constexpr int kNotStarted = -1;  // not found, not executable, fork failed
  static constexpr int kCrashed = -2;     // ended by a signal it did not get from us
  static constexpr int kTimedOut = -3;    // killed when its time limit ran out

  Shell();
  virtual ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // 0 synchronous: Execute returns when the program has ended (after at most TimeOut ms
  // when that is above 0); 1 asynchronous (the default): Execute returns at once.
  int Mode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }
  // Milliseconds; acted upon in mode 0 only. In mode 1 the value is only kept, because the
  // curl back end keeps its connect time-out in seconds here.
  int TimeOut() const { return timeOut_; }
  void SetTimeOut(int value) { timeOut_ = value; }
  // Milliseconds after which a running program is killed, in either mode; 0 = no limit.
  int TimeLimit() const { return timeLimit_; }
  void SetTimeLimit(int ms) { timeLimit_ = ms; }

  // True (the default): standard error is mixed into the output as it arrives. False: it is
  // kept apart in ErrorResult.
  bool MergedChannels() const { return merged_; }
  void SetMergedChannels(bool merged) { merged_ = merged; }
  // Standard output of the programs started later goes to this open descriptor instead of
  // Result (standard error still arrives there); -1, the default: to Result. The descriptor is
  // the caller's: it stays open and its own until the program has ended.
  void SetStandardOutput(int fd) { standardOutput_ = fd; }
  // Folder the program starts in; "" = ours.
  void SetWorkingFolder(std::string path) { workingFolder_ = std::move(path); }
  // Added to (or replacing in) our environment for the programs started later; PATH set
  // here is also where a program name without "/" is looked up.
  void SetEnvironmentVariable(const std::string& name, const std::string& value);
  void ClearEnvironmentVariables() { environment_.clear(); }

  // Starts `program` (looked up on PATH when it holds no "/") with `arguments`. False, and
  // nothing started, while the previous command has not completed.
  bool Execute(const std::string& program, const std::vector<std::string>& arguments = {});
  // argv[0] is the program.
  bool Execute(const std::vector<std::string>& argv);

  // Standard input of the running program.
  bool Write(std::string_view bytes);
  bool WriteLine(std::string_view text);
  void CloseInput();

  // Everything the program wrote so far (standard error included when merged); kept after
  // the end until the next Execute.
  const std::string& Result() const { return output_; }
  const std::string& ErrorResult() const { return errors_; }
  // What arrived since the previous ReadAll.
  std::string ReadAll();
  std::string ReadAllErrors();
  // Takes in output that is waiting in the pipes now, without waiting for more.
  void Poll();

  // From Execute until its completion has been delivered (false inside Completed).
  bool IsRunning() const { return state_ != State::Idle; }
  int ExitCode() const { return exitCode_; }
  // Why the program did not end normally; "" when it exited by itself.
  const std::string& ErrorText() const { return errorText_; }
  int64_t PID() const;

  // Ends the running program (and its process group) and cancels its completion.
  void Close();

  std::function<void(Shell&)> Completed;

 protected:
  // Raises Completed; subclasses handle their completion here.
  virtual void Event_Completed();

 private:
  enum class State { Idle, Running, Ending };
  struct ProcessDeleter {
    void operator()(QProcess* process) const;
  };

  void Finish(int exitCode, std::string errorText);
  void OnFinished(int exitCode, bool crashed);
  void TakeOutput();

  int mode_ = 1;
  int timeOut_ = 0;
  int timeLimit_ = 0;
  bool merged_ = true;
  int standardOutput_ = -1;
  std::string workingFolder_;
  std::map<std::string, std::string> environment_;

  State state_ = State::Idle;
  bool timedOut_ = false;
  int exitCode_ = 0;
  std::string errorText_;
  std::string output_, errors_;
  size_t outputRead_ = 0, errorsRead_ = 0;
  std::unique_ptr<QProcess, ProcessDeleter> process_;
  // Renewed by Close and each Execute, so a late completion of an old command is dropped.
  Lifetime run_;
};

}  // namespace pf
