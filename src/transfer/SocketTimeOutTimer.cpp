/*
 * Runs a one-shot countdown that fails its socket on expiry, unless TimeOutCheck was cleared.
 */
#include "transfer/SocketTimeOutTimer.h"

namespace transfer {

void SocketTimeOutTimer::Arm(double timeOutMs) {
  if (timeOutMs <= 0) return Stop();
  TimeOutCheck = true;
  // Capped before the cast, which is undefined beyond int's range.
  const int ms = timeOutMs > 2e9 ? 2000000000 : static_cast<int>(timeOutMs);
  if (Mode() == kSingle && Period() == ms) return Reset();
  SetPeriod(ms);
  SetMode(kSingle);
}

void SocketTimeOutTimer::Stop() {
  TimeOutCheck = false;
  SetMode(kOff);
}

void SocketTimeOutTimer::Event_Action() {
  if (!TimeOutCheck || !p_Socket) return;
  // Cleared first, as MP_Error may lead to a new Arm.
  TimeOutCheck = false;
  p_Socket->MP_Error(DownloadErrorCode::TimeOut, 0);
}

}  // namespace transfer
