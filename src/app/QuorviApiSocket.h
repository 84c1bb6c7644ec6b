#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Post.h"
#include "platform/core/Timer.h"
#include "platform/net/TCPSocket.h"

// One connection of the local API: it collects one local API message until the peer closes,
// the peer stays silent for kIdleMs, or kMaxMessage bytes are passed (then nothing is queued
// and the error log says so), hands the message to MP_API and closes. A connection that has
// not ended kDeadlineMs after it was accepted (DeadlineMs) is closed without effect, so slow or
// silent peers cannot hold the port. Nothing is ever written back.
class QuorviApiSocket : public pf::TCPSocket {
 public:
  static constexpr std::size_t kMaxMessage = 1024 * 1024;
  static constexpr int kIdleMs = 250;
  static constexpr int kDeadlineMs = 10000;
  // The deadline in use; tests shorten it.
  static inline int DeadlineMs = kDeadlineMs;

  QuorviApiSocket();

  // Back to the idle state (closed, nothing collected).
  void MP_Initialize();
  // Parses one message and queues its URLs, with its referer, in the newest download window.
  void MP_API(std::string_view message);

  // The URL list and the referer of a message; `ok` false when the message queues nothing.
  struct Message {
    bool ok = false;
    std::string urls;  // a URLBatchText
    std::string referer;
  };
  static Message Parse(std::string_view message);

 protected:
  void Event_Connected() override;
  void Event_DataAvailable() override;
  void Event_Error() override;

 private:
  // Ends the connection; with `deliver`, the message collected so far goes to MP_API first.
  void Finish(bool deliver);

  std::string message_;
  bool finished_ = false;
  pf::Timer idle_;
  pf::Lifetime idleCheck_;  // the end after the idle wait, one turn later
  pf::Timer deadline_;
};
