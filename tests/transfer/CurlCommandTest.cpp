#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net/SocketError.h"
#include "transfer/CurlAnswer.h"
#include "transfer/CurlCommand.h"
#include "transfer/curlShell.h"
#include "transfer/curlTimer.h"

namespace {

using transfer::CurlCommand;
using transfer::CurlCommandInput;
using Args = std::vector<std::string>;

CurlCommandInput Plain() {
  CurlCommandInput in;
  in.url = "http://127.0.0.1/f.zip";
  return in;
}

const std::string kWriteOut = "curl-ssl-verify %{ssl_verify_result}\n";
// A download's standard output is its file: what curl writes at its end goes to standard error.
const std::string kDownloadWriteOut = "%{stderr}" + kWriteOut;

TEST(CurlCommand, ProbeElementsInTheirOrder) {
  CurlCommandInput in = Plain();
  in.referer = "http://ref/";
  in.proxy = "proxy.example";
  in.proxyPort = 8080;
  in.UserAgent = "UA/1";
  in.SetCookie = {"a=1", "b=2"};
  in.timeOutSeconds = 30;
  in.AuthorizationOption = 1;
  in.AuthorizationID = "me";
  in.AuthorizationPass = "secret";
  const CurlCommand c = transfer::ProbeCommand(in);
  EXPECT_EQ(c.argv, (Args{"curl", "-q", "-I", "-s", "--connect-timeout", "30", "-y", "30", "-Y",
                          "1", "--proto", "=http,https,ftp,ftps", "-w", kWriteOut, "-K", "-"}));
  EXPECT_EQ(c.input,
            "referer = \"http://ref/\"\n"
            "proxy = \"proxy.example:8080\"\n"
            "user-agent = \"UA/1\"\n"
            "header = \"Accept-Language: ja,en-us\"\n"
            "cookie = \"a=1; b=2; \"\n"
            "user = \"me:secret\"\n"
            "url = \"http://127.0.0.1/f.zip\"\n");
}

TEST(CurlCommand, DownloadElementsInTheirOrder) {
  CurlCommandInput in = Plain();
  in.resumeFrom = 5000;
  in.RedirectKinsi = 1;
  in.limitSpeed = "50";
  in.FormSendText = "a=b\r\nc\td";
  in.dumpHead = true;
  in.CustomHeaderCheck = true;
  in.CustomHeaderUse = {true, true, true, true, true, false, false, true};
  in.CustomHeader[4] = "";
  in.CustomHeader[7] = "X-One: 1\r\n\r\nX-Two: 2";
  in.referer = "http://alice:pw@r/f/";
  in.ifRange = "\"v1\"";  // the partial's version, a server's text: on standard input
  const CurlCommand c = transfer::DownloadCommand(in);
  EXPECT_EQ(c.argv,
            (Args{"curl", "-q", "-C", "5000", "-D", "/dev/stderr", "--limit-rate", "50K", "--fail",
                  "--proto", "=http,https,ftp,ftps", "-w", kDownloadWriteOut, "-K", "-"}));
  // The body as it is, its line ends escaped; the referer without its user info.
  EXPECT_EQ(c.input,
            "data-raw = \"a=b\\r\\nc\\td\"\n"
            "referer = \"http://r/f/\"\n"
            "header = \"Accept-Language: ja,en-us\"\n"
            "header = \"Accept: */*\"\n"
            "header = \"\"\n"
            "header = \"X-One: 1\"\n"
            "header = \"X-Two: 2\"\n"
            "header = \"If-Range: \\\"v1\\\"\"\n"
            "url = \"http://127.0.0.1/f.zip\"\n");
}

TEST(CurlCommand, SegmentRangesAndSlotsThatGateTheRefererAndTheAgent) {
  CurlCommandInput in = Plain();
  in.range = "60-89";
  in.resumeFrom = 60;  // a range takes the place of the resume
  in.ifRange = "\"v1\"";
  in.referer = "http://r/";
  in.UserAgent = "UA";
  in.CustomHeaderCheck = true;  // slots 0, 1 and 3 off
  const CurlCommand c = transfer::DownloadCommand(in);
  // curl follows as many redirects as the shell has left.
  EXPECT_EQ(c.argv, (Args{"curl", "-q", "-r", "60-89", "-L", "--max-redirs", "6", "--fail",
                          "--proto", "=http,https,ftp,ftps", "-w", kDownloadWriteOut, "-K", "-"}));
  in.maxRedirects = 2;
  EXPECT_EQ(transfer::DownloadCommand(in).argv[6], "2");
  // A segment names the version it is a part of, as a resume does.
  EXPECT_EQ(c.input,
            "header = \"If-Range: \\\"v1\\\"\"\n"
            "url = \"http://127.0.0.1/f.zip\"\n");
}

// No value a user or a server supplied is an argument: another user can read those. Each is
// one config line on standard input, or not sent when it could end its line.
TEST(CurlCommand, HostileValuesStayOffTheLineAndOneConfigLineEach) {
  struct Case {
    std::string value;
    std::string quoted;  // "" when not sent
  };
  const std::vector<Case> cases = {
      {"a\"b'c", "\"a\\\"b'c\""},
      {"$(touch /tmp/x) `id`; rm -rf /", "\"$(touch /tmp/x) `id`; rm -rf /\""},
      {"-o /etc/passwd", "\"-o /etc/passwd\""},
      {"日本語 ü\\", "\"日本語 ü\\\\\""},
      {"x\r\nX-Evil: 1", ""},
      {"x\ny", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    CurlCommandInput in = Plain();
    in.url = "http://127.0.0.1/?token=" + k.value;
    in.referer = k.value;
    in.UserAgent = k.value;
    in.FormSendText = "f=" + k.value;
    in.SetCookie = {"c=" + k.value};
    in.CustomHeaderCheck = true;
    in.CustomHeaderUse = {true, true, false, false, true, false, false, false};
    in.CustomHeader[4] = "X-V: " + k.value;
    in.AuthorizationOption = 1;
    in.AuthorizationID = "id";
    in.AuthorizationPass = "pw" + k.value;
    for (const CurlCommand& c : {transfer::DownloadCommand(in), transfer::ProbeCommand(in)}) {
      // Every line of the config is one option with its quoted value.
      std::istringstream lines(c.input);
      for (std::string line; std::getline(lines, line);) {
        const std::size_t eq = line.find(" = \"");
        ASSERT_NE(eq, std::string::npos) << line;
        EXPECT_EQ(line.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), eq) << line;
        EXPECT_EQ(line.back(), '"') << line;
      }
      for (const std::string& a : c.argv) {
        EXPECT_EQ(a.find("pw"), std::string::npos) << a;
        EXPECT_EQ(a.find(k.value), std::string::npos) << a;
      }
      if (k.quoted.empty()) {
        EXPECT_EQ(c.input.find("user-agent"), std::string::npos);
        EXPECT_EQ(c.input.find("header = \"X-V"), std::string::npos);
        EXPECT_EQ(c.input.find("user ="), std::string::npos);
      } else {
        EXPECT_NE(c.input.find("user-agent = " + k.quoted + "\n"), std::string::npos) << c.input;
        EXPECT_NE(c.input.find("referer = " + k.quoted + "\n"), std::string::npos) << c.input;
        EXPECT_NE(c.input.find("header = \"X-V: " + k.quoted.substr(1)), std::string::npos);
      }
    }
  }
}

TEST(CurlCommand, ValuesCurlWouldReadAsFileNamesAreNotSent) {
  CurlCommandInput in = Plain();
  in.FormSendText = "@/etc/passwd";
  in.SetCookie = {"cookies.txt", "k=v"};
  in.CustomHeaderCheck = true;
  in.CustomHeaderUse[4] = true;
  in.CustomHeader[4] = "@/etc/hosts";
  const CurlCommand c = transfer::DownloadCommand(in);
  EXPECT_EQ(c.argv, (Args{"curl", "-q", "--fail", "--proto", "=http,https,ftp,ftps", "-w",
                          kDownloadWriteOut, "-K", "-"}));
  EXPECT_EQ(c.input,
            "data-raw = \"@/etc/passwd\"\ncookie = \"k=v; \"\n"
            "url = \"http://127.0.0.1/f.zip\"\n");
  // The probe of a server that refuses HEAD: its heads on standard output, its body dropped.
  EXPECT_EQ(transfer::ProbeCommand(Plain(), true).argv,
            (Args{"curl", "-q", "-s", "-D", "-", "-o", "/dev/null", "--proto",
                  "=http,https,ftp,ftps", "-w", kWriteOut, "-K", "-"}));
}

TEST(CurlCommand, ConfigValuesAreQuotedAndEscaped) {
  EXPECT_EQ(transfer::CurlConfigQuote("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(transfer::CurlConfigQuote("a\rb\nc\td\ve"), "\"a\\rb\\nc\\td\\ve\"");
  EXPECT_FALSE(transfer::CurlConfigQuote(std::string("a\0b", 3)));
}

TEST(CurlAnswer, StatusIsTheTokenAfterTheFirstBlank) {
  struct Case {
    std::string output;
    bool tunnel;
    std::vector<int> statuses;
  };
  const std::vector<Case> cases = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", false, {200}},
      {"HTTP/1.0 404 Not Found\r\n\r\n", false, {404}},
      {"HTTP/2 200 \r\ncontent-length: 5\r\n\r\n", false, {200}},
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 301 Moved\r\nLocation: /x\r\n\r\n"
       "HTTP/1.1 200 OK\r\n\r\n",
       false,
       {301, 200}},
      {"HTTP/1.1 200 Connection established\r\n\r\nHTTP/2 302 \r\nlocation: /y\r\n\r\n",
       true,
       {302}},
      {"HTTP/1.1 401 Unauthorized\r\n\r\nHTTP/1.1 200 OK\r\n", false, {401, 200}},
      {"garbage", false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.output);
    std::vector<int> got;
    for (const auto& h : transfer::CurlAnswers(k.output, k.tunnel)) got.push_back(h.Status());
    EXPECT_EQ(got, k.statuses);
  }
  const auto heads = transfer::CurlAnswers("HTTP/2 200 \r\ncontent-length: 12\r\n\r\n", false);
  EXPECT_EQ(heads.front().ContentLength(), 12);
}

// A download's heads are judged while they arrive, mixed with the progress meter.
TEST(CurlAnswer, TheLastAnswerIsACompleteOriginHead) {
  const std::string meter = "  0     0    0     0    0     0      0      0 --:--:-- --:--:--     0";
  const std::string ranged = "HTTP/1.1 206 Partial\r\nContent-Range: bytes 40-99/100\r\n\r\n";
  const struct {
    std::string output;
    bool tunnel;
    int status;  // 0: none yet
  } cases[] = {
      {meter + ranged + "\r" + meter, false, 206},
      {"HTTP/1.1 302 Found\r\nLocation: /b\r\n\r\n" + ranged, false, 206},
      // Still arriving: its Content-Range may be the next line.
      {"HTTP/1.1 206 Partial\r\nContent-Length: 60\r\n", false, 0},
      {"HTTP/1.1 200 Connection established\r\n\r\n", true, 0},
      {"HTTP/1.1 200 Connection established\r\n\r\n" + ranged, true, 206},
      {meter, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const auto head = transfer::CurlLastAnswer(c.output, c.tunnel);
    EXPECT_EQ(head ? head->Status() : 0, c.status);
  }
}

TEST(CurlAnswer, ExitStatusCodes) {
  EXPECT_FALSE(transfer::CurlExitCode(0));
  EXPECT_EQ(transfer::CurlExitCode(28), transfer::DownloadErrorCode::TimeOut);
  EXPECT_EQ(transfer::CurlExitCode(23), transfer::DownloadErrorCode::NoFile);
  EXPECT_EQ(transfer::CurlExitCode(47), transfer::DownloadErrorCode::TooManyRedirects);
  EXPECT_EQ(transfer::CurlExitCode(7), transfer::DownloadErrorCode::SocketError);
  EXPECT_EQ(transfer::CurlExitCode(pf::Shell::kNotStarted),
            transfer::DownloadErrorCode::SocketError);
}

// The failures a user meets each say what happened, in the sockets' words where they have them;
// a TLS failure names its cause from the check's result curl wrote at its end.
TEST(CurlAnswer, ExitReasonsNameTheCause) {
  const auto verify = [](int result) {
    return "HTTP/1.1 200 OK\r\nX: curl-ssl-verify 10\r\n\r\ncurl-ssl-verify " +
           std::to_string(result) + "\n";
  };
  const struct {
    int exit;
    std::string output;
    std::string reason;
  } cases[] = {
      {6, "", "ホストが見つかりません"},
      {7, "", "接続できません"},
      {9, "", "アクセスが拒否されました"},
      {28, "", "タイムアウト"},
      {35, verify(1), "SSL接続エラー (ハンドシェイク失敗)"},
      {51, "", "SSL接続エラー (証明書のホスト名不一致)"},
      {60, verify(10), "SSL接続エラー (証明書の期限切れ)"},
      {60, verify(9), "SSL接続エラー (証明書の有効期間前)"},
      {60, verify(18), "SSL接続エラー (自己署名証明書)"},
      {60, verify(19), "SSL接続エラー (自己署名証明書)"},
      {60, verify(20), "SSL接続エラー (信頼されていない証明書)"},
      {60, verify(1), "SSL接続エラー (証明書のホスト名不一致)"},
      {60, "", "SSL接続エラー (信頼されていない証明書)"},
      {47, "", "リダイレクト数制限"},
      {67, "", "ログインが拒否されました"},
      {78, "", "ファイルが見つかりません"},
      {56, "", "接続が切れました"},
      {99, "", "curl エラー 99"},
      {23, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.exit) + " " + c.output);
    EXPECT_EQ(transfer::CurlExitReason(c.exit, transfer::CurlTlsCause(c.exit, c.output)), c.reason);
  }
  EXPECT_EQ(transfer::CurlTlsCause(7, verify(10)), pf::kTlsNoCause);
}

std::string Fixture(const std::string& name) {
  const char* root = std::getenv("QUORVIN_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/tests/transfer/data/" + name,
                   std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CurlMeter, ReadsTheNewestLineOfCurl788) {
  const std::string meter = Fixture("curl-7.88-meter.txt");
  ASSERT_FALSE(meter.empty());
  // The whole run ends in its 100 % line.
  const CurlProgress end = curlTimer::Parse(meter);
  EXPECT_EQ(end.percent, 100);
  EXPECT_EQ(end.receivedOfTotal, "38.1MB / 38.1MB");
  EXPECT_EQ(end.received, "38.1MB");
  EXPECT_EQ(end.speed.substr(end.speed.size() - 4), "MB/s");
  // Cut inside its lines, the newest whole line counts.
  for (std::size_t cut = 0; cut < meter.size(); cut += 7) {
    const CurlProgress p = curlTimer::Parse(std::string_view(meter).substr(0, cut));
    EXPECT_GE(p.percent, 0);
    EXPECT_LE(p.percent, 100);
  }
  // A meter line that is not curl's own cannot take the bar past its end.
  for (const char* percent : {"102", "99999999999"}) {
    const std::string line = std::string(percent) +
                             " 38.1M  100 38.1M    0     0  13.2M      0  0:00:02  0:00:02 "
                             "--:--:-- 13.2M\n";
    EXPECT_EQ(curlTimer::Parse(line).percent, 100) << percent;
  }
  const CurlProgress heads = curlTimer::Parse(meter.substr(0, meter.find("Speed\n") + 6));
  EXPECT_EQ(heads.percent, 0);
  EXPECT_EQ(heads.receivedOfTotal, "0KB / 0KB");
  EXPECT_EQ(heads.speed, "0KB/s");
}

TEST(CurlMeter, UnitsOfTheColumns) {
  struct Case {
    std::string line;
    int percent;
    std::string received, total, speed, left;
  };
  const std::vector<Case> cases = {
      {" 42  1024k   42   512k    0     0   800k      0  0:00:02  0:00:01  0:00:01   800k", 42,
       "512KB", "1024KB", "800KB/s", "0:00:01"},
      {"  7  2.1G    7  1.5G    0     0  1.2G      0 --:--:-- --:--:-- --:--:--  1.2G", 7, "1536MB",
       "2150.4MB", "1228.8MB/s", "--:--:--"},
      {"100  2049  100  1025    0     0    900      0 --:--:-- --:--:-- --:--:--   900", 100, "2KB",
       "3KB", "1KB/s", "--:--:--"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    for (const std::string& ending : {std::string("\r"), std::string("\n"), std::string()}) {
      const CurlProgress p = curlTimer::Parse("\r" + k.line + ending);
      EXPECT_EQ(p.percent, k.percent);
      EXPECT_EQ(p.received, k.received);
      EXPECT_EQ(p.receivedOfTotal, k.received + " / " + k.total);
      EXPECT_EQ(p.speed, k.speed);
      EXPECT_EQ(p.timeLeft, k.left);
    }
  }
}

TEST(CurlNames, FinalName) {
  struct Case {
    std::string current, save, ext;
    bool fix, keep;
    std::string result;  // "" keeps the name
  };
  const std::vector<Case> cases = {
      {"image", "", ".jpg", true, false, "image.jpg"},
      {"image.", "", ".jpg", true, false, "image..jpg"},
      {"pic.png", "", ".jpg", true, false, ""},
      {"pic.jpeg", "", ".jpg", true, false, ""},
      {"movie.torrent", "", ".jpg", true, false, "movie.torrent.jpg"},
      {"image", "mine", ".jpg", true, false, "mine.jpg"},
      {"pic.png", "mine", ".jpg", true, false, "mine"},
      {"pic.png", "mine", ".jpg", true, true, "mine"},
      {"pic", "a/b.zip", "", false, false, "a b.zip"},
      {"pic", "", ".jpg", false, false, ""},
      {"x", "", "./../y", true, false, "x. .. y"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.current + " " + k.save);
    EXPECT_EQ(curlShell::FinalName(k.current, k.save, k.ext, k.fix, k.keep), k.result);
  }
}

TEST(CurlNames, HeaderHelpers) {
  EXPECT_EQ(curlShell::MP_RegEX_contentlength("CONTENT-LENGTH: 1\r\ncontent-Length: 2"),
            "content-length: 1\r\ncontent-length: 2");
  EXPECT_EQ(curlShell::MP_URLListup2("see \"http://h/a/b.zip?x=1\" or"), "http://h/a/b.zip");
  EXPECT_EQ(curlShell::MP_URLListup2("https://only"), "");
}

}  // namespace
