#pragma once

#include <sys/types.h>

#include <string>

namespace render_test {

// A private X server for one test binary: Xvfb on the first free display it finds itself
// (-displayfd), reachable only with a fresh cookie (-auth), no TCP. Stopped and its folder
// removed on destruction.
class XvfbDisplay {
 public:
  XvfbDisplay() = default;
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;
  ~XvfbDisplay();

  // Starts the server and points DISPLAY and XAUTHORITY at it; false with the reason when
  // no server could start.
  bool Start(std::string& why);

 private:
  bool Authorize(const std::string& display, std::string& why) const;

  std::string folder_, authFile_, cookie_;
  pid_t pid_ = -1;
};

}  // namespace render_test
