#pragma once

#include <functional>
#include <memory>
#include <string>

#include "transfer/InfoDownloadSocket.h"

class SoceGetThread;

// A page-source socket: the probe socket collecting the page, which it hands to the thread
// of the fetch that took it last. Unlike the probe, a close before the announced end of the
// page fails the fetch, and a redirect to ftp ends it as an empty result.
class SoceGetHTTPSocket : public InfoDownloadSocket {
 public:
  SoceGetHTTPSocket();

  // The thread of the fetch that took the socket last; kept until the next one takes it.
  std::shared_ptr<SoceGetThread> p_Thread;

  // The connection ended (after the busy wheel of the thread's window is hidden). This is
  // the page-source socket's own event, in place of the plain socket's.
  std::function<void(SoceGetHTTPSocket&)> Error;
  // The socket has been set free: the fetch that took it has ended.
  std::function<void(SoceGetHTTPSocket&)> Released;

  void MP_Initialize() override;

 protected:
  void Event_Soce(const std::string& page);
  void Event_BaseError();
  void Event_Error() override;
  bool TakeRedirect(const std::string& target) override;
};
