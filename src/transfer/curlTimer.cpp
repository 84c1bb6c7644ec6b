#include "transfer/curlTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "transfer/curlShell.h"

namespace {

// Only the end of the output matters; the meter rewrites one line of about 80 bytes.
constexpr std::size_t kTail = 1024;
constexpr std::size_t kMeterColumns = 12;  // a whole line of curl 7.88's meter

std::vector<std::string_view> Columns(std::string_view line) {
  std::vector<std::string_view> cols;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) cols.push_back(line.substr(start, i - start));
  }
  return cols;
}

bool IsNumber(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string Trimmed(double v) {
  char buf[32];
  if (v == std::floor(v))
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// A size column: "512k" -> "512KB", "1.5M" -> "1.5MB", "2.1G" -> "2150.4MB", bytes -> whole KB
// rounded up.
std::string SizeText(std::string_view col, std::string_view unitSuffix) {
  if (col.empty()) return "0K" + std::string(unitSuffix);
  const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(col.back())));
  const std::string number(col.substr(0, col.size() - 1));
  if (last == 'K' || last == 'M') return number + last + std::string(unitSuffix);
  if (last == 'G' || last == 'T') {
    const double mb = std::atof(number.c_str()) * (last == 'G' ? 1024.0 : 1024.0 * 1024.0);
    return Trimmed(mb) + "M" + std::string(unitSuffix);
  }
  const double bytes = std::atof(std::string(col).c_str());
  return Trimmed(std::ceil(bytes / 1024.0)) + "K" + std::string(unitSuffix);
}

}  // namespace

CurlProgress curlTimer::Parse(std::string_view output) {
  CurlProgress p;
  if (output.size() > kTail) output.remove_prefix(output.size() - kTail);
  // The newest line that is a whole data line: heading lines and a line still being written
  // have fewer columns, or no number first.
  std::size_t end = output.size();
  while (end > 0) {
    const std::size_t brk = output.find_last_of("\r\n", end - 1);
    const std::size_t begin = brk == std::string_view::npos ? 0 : brk + 1;
    const std::string_view line = output.substr(begin, end - begin);
    const std::vector<std::string_view> c = Columns(line);
    if (c.size() >= kMeterColumns && IsNumber(c[0])) {
      // Digits only, but as many as the line holds: held to what a bar can show.
      p.percent = c[0].size() > 3 ? 100 : std::min(100, std::atoi(std::string(c[0]).c_str()));
      p.received = SizeText(c[3], "B");
      p.receivedOfTotal = p.received + " / " + SizeText(c[1], "B");
      p.speed = SizeText(c[6], "B/s");
      p.timeLeft = std::string(c[10]);
      return p;
    }
    if (brk == std::string_view::npos) break;
    end = brk;
  }
  return p;
}

void curlTimer::Event_Action() {
  curlShell* shell = mycURLShell;
  if (!shell) return;
  const CurlProgress p = Parse(shell->Result());
  shell->MP_Tick(p.percent, p.receivedOfTotal, p.timeLeft, p.speed, p.received);
}
