#pragma once

#include "platform/core/Timer.h"
#include "transfer/DownloadErrorCode.h"

namespace transfer {

// What a socket's inactivity timer calls when it runs out.
class TimeOutTarget {
 public:
  virtual ~TimeOutTarget() = default;
  virtual void MP_Error(DownloadErrorCode code, int status) = 0;
};

// A socket's inactivity timer: armed at connect, re-armed on every read, stopped by the
// socket's reset; when it fires the socket fails with code 11.
class SocketTimeOutTimer : public pf::Timer {
 public:
  TimeOutTarget* p_Socket = nullptr;  // not owned
  bool TimeOutCheck = false;

  // Starts (or restarts) the countdown; a time-out of 0 or less arms nothing.
  void Arm(double timeOutMs);
  void Stop();

 protected:
  void Event_Action() override;
};

}  // namespace transfer
