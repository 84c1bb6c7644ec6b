#pragma once

#include <cstdint>
#include <string>

// The texts a download window shows while it fetches: sizes, speed, time left and the
// status line they make up.
namespace ProgressText {

// bytes / 1024 rounded, digit groups of three, then " KB" ("1,234 KB"; 0 KB is "0 KB").
std::string KilobyteText(double bytes);

// Whole kilobytes per second of the bytes received since a start `elapsedSeconds` ago;
// "" when nothing can be measured yet (no start, no time passed, under half a KB/s).
std::string SpeedText(double received, double resumed, double elapsedSeconds);

// "残：" + the time left for `total - received` bytes at `speedKB` KB/s; "残：---" when it
// cannot be told (no speed, no size, more received than announced, more than 2 GiB left).
std::string RemainTime(double total, double received, int32_t speedKB);

// The status line of a socket transfer: time left, speed and sizes, or, without a size,
// speed and the received size over "サイズ不明".
std::string ProgressStatusLine(const std::string& remaining, const std::string& speed,
                               double received, double total);

// The bar value of `part` of `whole` in per cent, cut to a whole number; 0 for a whole of 0.
int Percent(double part, double whole);

}  // namespace ProgressText
