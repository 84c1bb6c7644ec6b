// Speed and time left of the current transfer.
#include <string>

#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ProgressText.h"

// MP_Stop zeroes p_SpeedTicks, so no speed is shown between transfers. Sixty ticks make a second:
// 150 ticks give 2.5 seconds.
std::string DownloadWindow::MP_SpeedCheck(double received) {
  if (p_SpeedTicks <= 0) return "";
  const double elapsed = (MP_NowTicks() - p_SpeedTicks) / 60.0;
  return ProgressText::SpeedText(received, p_AllSpeedResumeSize, elapsed);
}

std::string DownloadWindow::MP_RemainTime(double total, double received, int32_t speed) {
  return ProgressText::RemainTime(total, received, speed);
}
