/*
 * Checks the text and decision helpers behind a download: progress figures, failure messages,
 * scheme repair and the test of a server's range answer. They are called directly with literal
 * input, without a window or a server, and the tests share no state, so their order does not
 * matter. The tables hold exact expected strings, so a change to spacing, rounding or wording in a
 * helper shows up here.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "downloadwindow/DownloadErrorText.h"
#include "downloadwindow/PreSplitCheck.h"
#include "downloadwindow/ProgressText.h"
#include "downloadwindow/SchemeRepair.h"
#include "transfer/DownloadErrorCode.h"

namespace {

TEST(ProgressText, SizesSpeedAndTimeLeft) {
  // 1263616 is exactly 1234 * 1024; thousands are grouped with a comma.
  EXPECT_EQ(ProgressText::KilobyteText(1263616), "1,234 KB");
  EXPECT_EQ(ProgressText::KilobyteText(0), "0 KB");
  // A resumed transfer counts only its own bytes: 1 MiB in 10 s is 102 KB/s.
  EXPECT_EQ(ProgressText::SpeedText(11534336, 10485760, 10), "102");
  EXPECT_EQ(ProgressText::SpeedText(100, 0, 1), "");  // under half a KB/s
  // With no time elapsed there is no rate to compute, so the text is empty rather than "0".
  EXPECT_EQ(ProgressText::SpeedText(1 << 20, 0, 0), "");

  // Sizes are bytes in doubles, so a case can go past the int range; speed is in KB/s.
  struct Case {
    double total, received;
    int speed;
    std::string text;
  };
  // The largest unit picks the format: 3725 s is 1 h 2 min 5 s, and the seconds are dropped once
  // hours show. The 3 GiB case is refused for its 3221225472 remaining bytes, above the signed
  // 32-bit limit of 2147483647; the time itself would be only about 31457 s.
  const std::vector<Case> cases = {
      {45 * 1024, 0, 1, "残：45秒"},
      {125 * 1024, 0, 1, "残：2分5秒"},
      {60 * 1024, 0, 1, "残：1分0秒"},
      {3725 * 1024, 0, 1, "残：1時間2分"},
      {3600 * 1024, 0, 1, "残：1時間0分"},
      {59 * 1024, 0, 1, "残：59秒"},
      {1000, 1000, 5, "残：0秒"},
      {1000, 0, 0, "残：---"},
      {1000, 5000, 1, "残：---"},                     // more than announced
      {3.0 * 1024 * 1024 * 1024, 0, 100, "残：---"},  // beyond 32 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressText::RemainTime(c.total, c.received, c.speed), c.text)
        << c.total << " " << c.received;
  }
}

TEST(ProgressText, StatusLinesWithAndWithoutSize) {
  // An empty speed leaves its place blank: four separating spaces plus the one before "KB/s" make
  // five.
  EXPECT_EQ(ProgressText::ProgressStatusLine("残：---", "", 524288, 2621440),
            "残：---     KB/s    512 KB / 2,560 KB");
  // A total of -1 means the size is unknown; the time left is then omitted although one is passed
  // in.
  EXPECT_EQ(ProgressText::ProgressStatusLine("残：1秒", "12", 2048, -1),
            "12 KB/s    2 KB / サイズ不明");
  EXPECT_EQ(ProgressText::Percent(524288, 2621440), 20);
  // A zero total gives 0 percent instead of a division by zero.
  EXPECT_EQ(ProgressText::Percent(5, 0), 0);
}

// A folder or file failure with a known cause says it; without one the code's text stands.
TEST(DownloadErrorText, AFolderOrFileFailureNamesItsKnownCause) {
  using transfer::DownloadErrorCode;
  // Here error is the errno of the failed call, 0 when none is known.
  const struct {
    DownloadErrorCode code;
    int error;
    std::string text;
  } cases[] = {
      {DownloadErrorCode::NoFolder, EACCES, "ダウンロードフォルダ書込不可"},
      {DownloadErrorCode::NoFolder, EROFS, "ダウンロードフォルダ書込不可"},
      {DownloadErrorCode::NoFolder, ENOSPC, "ディスク容量不足"},
      {DownloadErrorCode::NoFile, ENOSPC, "ディスク容量不足"},
      {DownloadErrorCode::NoFile, EDQUOT, "ディスク容量不足"},
      {DownloadErrorCode::NoFolder, 0, "ダウンロードフォルダ不明"},
      {DownloadErrorCode::NoFolder, ENOENT, "ダウンロードフォルダ不明"},
      // A file that may not be written is not the folder's fault; a size limit is no full disk.
      {DownloadErrorCode::NoFile, EACCES, "ダウンロードファイル書込不可"},
      {DownloadErrorCode::NoFile, EPERM, "ダウンロードファイル書込不可"},
      {DownloadErrorCode::NoFile, EFBIG, "ダウンロードファイル不明"},
      {DownloadErrorCode::TimeOut, ENOSPC, "タイムアウト"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(transfer::ToInt(c.code)) + " " + std::to_string(c.error));
    // Two steps: the code and errno give a cause text, which is then handed over with the code.
    // The TimeOut case shows that an errno does not override a code unrelated to folders or files.
    EXPECT_EQ(
        DownloadErrorText(transfer::ToInt(c.code), transfer::FileFailureText(c.code, c.error)),
        c.text);
  }
}

TEST(SchemeRepair, MangledPrefixesBecomeHttp) {
  // Case shows how a prefix is mended: "TTP" only gains an "h" and keeps its capitals, while
  // "TTPS" is replaced by a lower-case "https". Schemes already intact, and text without any
  // scheme, must come back unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ttp://x/a", "http://x/a"},
      {"TTP://x", "hTTP://x"},
      {"hp://x", "http://x"},
      {"htp://x", "http://x"},
      {"htt://x", "http://x"},
      {"tp://x", "http://x"},
      {"h??p://x", "http://x"},
      {"hxxp://x", "http://x"},
      {"h**p://x", "http://x"},
      {"tp://", "http://"},
      {"HTTP://x", "HTTP://x"},
      {"https://x", "https://x"},
      {"ftp://x", "ftp://x"},
      {"mms://x", "mms://x"},
      {"x", "x"},
      // A dropped "h" of https keeps it secure.
      {"ttps://x/a", "https://x/a"},
      {"TTPS://x", "https://x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RepairScheme(in), out) << in;
}

// Each field in the argument must bring its own CRLF; the last one added here is the blank line
// that ends the head.
std::string Head(const std::string& status, const std::string& fields) {
  return "HTTP/1.1 " + status + "\r\n" + fields + "\r\n";
}

TEST(PreSplitCheck, OnlyTheExactPartAllowsASplit) {
  const double size = 600000;
  // The accepted part starts at byte 10240 and runs to the end: 600000 - 10240 = 589760 bytes.
  const std::string part = "Content-Range: bytes 10240-599999/600000\r\nContent-Length: 589760\r\n";
  EXPECT_TRUE(PreSplitCheck::RangeHonoured(Head("206 Partial Content", part), size));
  // The head alone in the first read still counts.
  EXPECT_TRUE(PreSplitCheck::RangeHonoured(Head("206 Partial Content", part) + "data", size));
  EXPECT_FALSE(PreSplitCheck::RangeHonoured(Head("200 OK", "Content-Length: 600000\r\n"), size));
  EXPECT_FALSE(PreSplitCheck::RangeHonoured(
      Head("206 Partial Content", "Content-Range: bytes 0-599999/600000\r\n"), size));
  // The start is right, but the total differs from the size already known, so the part belongs to
  // a file of another length.
  EXPECT_FALSE(PreSplitCheck::RangeHonoured(
      Head("206 Partial Content", "Content-Range: bytes 10240-599999/700000\r\n"), size));
  EXPECT_FALSE(PreSplitCheck::RangeHonoured("", size));
  // Redirect answers come first in the header text.
  const std::string redirect = Head("302 Found", "Location: /b\r\nContent-Length: 4\r\n") + "moved";
  EXPECT_TRUE(PreSplitCheck::RangeHonoured(redirect + Head("206 Partial Content", part), size));

  // The sample starts after the blank line and is capped at 200 of the 300 bytes.
  EXPECT_EQ(PreSplitCheck::BodySample(Head("200 OK", "A: b\r\n") + std::string(300, 'x')),
            std::string(200, 'x'));
  // Without a blank line the head is not finished, so there is no body to sample.
  EXPECT_EQ(PreSplitCheck::BodySample("HTTP/1.1 200 OK\r\n"), "");
}

}  // namespace
