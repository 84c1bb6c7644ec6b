#pragma once

// An X server of a test binary's own: Xvfb on the first free display number (-displayfd),
// accepting only clients that hold the cookie in its private authority file (-auth), no TCP.
// Stopped, and its files removed, on destruction. Ok() is false when Xvfb or xauth is missing
// or the server did not come up; Failure() says why, for the skip message.
//
//   test::XvfbDisplay x;
//   if (x.Ok()) { setenv("DISPLAY", x.Display().c_str(), 1); setenv("XAUTHORITY", ...); }

#include <string>

#include <sys/types.h>

namespace test {

class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool Ok() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }    // ":N"
  const std::string& AuthFile() const { return authFile_; }  // for XAUTHORITY
  const std::string& Failure() const { return failure_; }

 private:
  bool Start();
  void Stop();

  std::string folder_;
  std::string authFile_;
  std::string display_;
  std::string failure_;
  pid_t pid_ = -1;
};

}  // namespace test
