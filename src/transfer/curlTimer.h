#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Timer.h"

class curlShell;

// The five values of a progress report, as the window shows them.
struct CurlProgress {
  int percent = 0;
  std::string receivedOfTotal = "0KB / 0KB";
  std::string timeLeft;
  std::string speed = "0KB/s";
  std::string received = "0KB";
};

// Reads curl's progress meter twice a second while a download command runs and reports it to
// its shell. It refers to the shell without owning it; the shell drops the timer when it ends
// or is reset, and a dropped timer fires no more.
class curlTimer : public pf::Timer {
 public:
  curlShell* mycURLShell = nullptr;

  // The newest complete meter line of curl 7.88 in `output` (lines end in CR or LF):
  // percent, total, received, average speed and time left, sizes in KB or MB ("k", "M" and "G"
  // suffixes; a plain number is bytes). Output without a meter line gives the zero values.
  static CurlProgress Parse(std::string_view output);

 protected:
  void Event_Action() override;
};
