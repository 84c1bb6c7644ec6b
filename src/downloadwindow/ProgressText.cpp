/*
 * Turns a transfer's byte counts and seconds into display text without keeping any state; the
 * speed and time-left texts are made first and handed to ProgressStatusLine, which joins them with
 * the sizes.
 */
#include "downloadwindow/ProgressText.h"

#include <cmath>
#include <limits>

#include "platform/text/Numbers.h"

namespace ProgressText {

std::string KilobyteText(double bytes) {
  const std::string digits = pf::Format(std::round(bytes / 1024.0), "###,###,###,###");
  return (digits.empty() ? std::string("0") : digits) + " KB";
}

std::string SpeedText(double received, double resumed, double elapsedSeconds) {
  // Written as a negated comparison so that NaN is turned away too.
  if (!(elapsedSeconds > 0)) return "";
  // Resumed bytes are taken off so they do not count as speed: 3,072,000 received with 1,024,000
  // resumed in 10 s gives 200.
  const double speed = std::round(((received - resumed) / elapsedSeconds) / 1024.0);
  if (!(speed > 0)) return "";
  return pf::Str(static_cast<int64_t>(speed));
}

std::string RemainTime(double total, double received, int32_t speedKB) {
  const std::string prefix = "残：";
  const double left = total - received;
  // Tested before the cast to int32_t, which is undefined for a value out of range.
  if (!(left >= std::numeric_limits<int32_t>::min() && left <= std::numeric_limits<int32_t>::max()))
    return prefix + "---";
  const double leftKB = std::round(static_cast<double>(static_cast<int32_t>(left)) / 1024.0);
  if (speedKB == 0) return prefix + "---";
  const int64_t seconds = static_cast<int64_t>(std::round(leftKB / speedKB));
  const int64_t minutes = static_cast<int64_t>(std::floor(static_cast<double>(seconds) / 60.0));
  // floor makes even -1 second minute -1, so a negative time shows the dashes.
  if (minutes < 0) return prefix + "---";
  if (minutes == 0) return prefix + pf::Str(seconds) + "秒";
  if (minutes < 60) return prefix + pf::Str(minutes) + "分" + pf::Str(seconds % 60) + "秒";
  // From an hour on the seconds are dropped: 3725 s is 62 minutes, shown as 1時間2分.
  return prefix + pf::Str(minutes / 60) + "時間" + pf::Str(minutes % 60) + "分";
}

std::string ProgressStatusLine(const std::string& remaining, const std::string& speed,
                               double received, double total) {
  if (total > -1) {
    return remaining + "    " + speed + " KB/s" + "    " + KilobyteText(received) + " / " +
           KilobyteText(total);
  }
  return speed + " KB/s" + "    " + KilobyteText(received) + " / " + "サイズ不明";
}

int Percent(double part, double whole) {
  if (!(whole > 0)) return 0;
  const double p = part / whole * 100.0;
  if (!(p > 0)) return 0;
  if (p > 1e9) return 1000000000;
  return static_cast<int>(p);
}

}  // namespace ProgressText
