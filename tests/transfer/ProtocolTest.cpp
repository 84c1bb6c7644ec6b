/*
 * Checks the text formats of a download without opening a socket: requests are built and compared
 * byte for byte, response heads and chunked bodies are fed as strings cut in many places, and file
 * names, dates and error texts come from fixed input. ResponseHead and ChunkedDecoder keep their
 * state between Feed calls, but their byte counts refer to the latest call alone, so the caller
 * adds them to the start of that piece. A request works the other way: its fields are filled first
 * and Build turns them into text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/ChunkedDecoder.h"
#include "transfer/DownloadErrorCode.h"
#include "transfer/FileNameGuess.h"
#include "transfer/HttpRequest.h"
#include "transfer/ResponseHead.h"

namespace {

using transfer::ChunkedDecoder;
using transfer::HttpRequest;
using transfer::ResponseHead;

// CookieValue keeps what stands before a cookie's first semicolon and adds a semicolon and a
// blank, so "a=1; path=/" and "b=2" give "a=1; b=2; " with the blank at the end. Content-Length is
// the 7 bytes of x=1&y=2.
TEST(HttpRequest, LinesInOrderWithBodyAndRange) {
  HttpRequest r;
  r.method = "POST";
  r.target = "/a?b=1";
  r.http11 = true;
  r.rangeFrom = 100;
  r.host = "example.org:8080";
  transfer::AddHeaderSlots(r, "UA/1", "http://ref/", false, {}, {});
  r.cookie = transfer::CookieValue({"a=1; path=/", "b=2"}, true);
  r.authorization = transfer::BasicAuthorization("user", "pass");
  r.body = "x=1&y=2";
  EXPECT_EQ(r.Build(),
            "POST /a?b=1 HTTP/1.1\r\nRange: bytes=100-\r\nHost: example.org:8080\r\n"
            "Connection: Close\r\nUser-Agent: UA/1\r\nAccept-Language: ja,en-us\r\n"
            "Referer: http://ref/\r\nCookie: a=1; b=2; \r\n"
            "Authorization: Basic dXNlcjpwYXNz\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\n"
            "x=1&y=2");
}

// Neither a line break nor a blank, tab or quote of a typed URL reaches the request line raw.
TEST(HttpRequest, LineBreaksNeverSplitALine) {
  HttpRequest r;
  r.target = "/ok/tab\t1 \"x\"\r\nEvil: 1";
  r.host = "h";
  std::array<bool, 8> use{};
  std::array<std::string, 8> header{};
  // Slots 0 and 1 carry no text, yet User-Agent and Referer need them switched on. The output does
  // not follow slot order: the line of slot 3 comes before those of slot 2.
  use[0] = use[1] = use[2] = use[3] = true;
  header[2] = "X-One: 1\r\nX-Two: 2";  // a slot of several lines stays several lines
  header[3] = "Accept-Language: en";
  transfer::AddHeaderSlots(r, "ua\r\nInjected: yes", "ref\nInjected: too", true, use, header);
  r.cookie = "c=1\r\nSet: 2";
  // The target is percent-encoded, so its line break survives as %0D%0A, while the agent, referer
  // and cookie values lose theirs and run together, as in "uaInjected: yes".
  EXPECT_EQ(r.Build(),
            "GET /ok/tab%091%20%22x%22%0D%0AEvil:%201 HTTP/1.0\r\nHost: h\r\nUser-Agent: "
            "uaInjected: yes\r\n"
            "Accept-Language: en\r\nX-One: 1\r\nX-Two: 2\r\nReferer: refInjected: too\r\n"
            "Cookie: c=1Set: 2\r\n\r\n");
}

TEST(HttpRequest, CustomSlotsGateUserAgentAndReferer) {
  HttpRequest r;
  r.host = "h";
  // True hands the choice to the slots; with all eight off, the agent and referer passed in are
  // dropped.
  transfer::AddHeaderSlots(r, "UA", "R", true, {}, {});
  EXPECT_TRUE(r.userAgent.empty());
  EXPECT_TRUE(r.referer.empty());
  EXPECT_TRUE(r.lines.empty());
}

TEST(ResponseHead, GathersAcrossReadsAndLeavesTheBody) {
  const std::string answer =
      "HTTP/1.1 206 Partial\r\nContent-Location: /x\r\ncontent-LENGTH: 5\r\n"
      "Content-Range: bytes 10-14/100\r\n\r\nhello";
  // The largest cut leaves out just the last line feed of the head, so the first piece is
  // Incomplete for all cuts. Consumed covers the second Feed only, hence the body starts at cut +
  // Consumed().
  for (std::size_t cut = 1; cut < answer.size() - 5; ++cut) {
    ResponseHead h;
    ASSERT_EQ(h.Feed(std::string_view(answer).substr(0, cut)), ResponseHead::State::Incomplete);
    ASSERT_EQ(h.Feed(std::string_view(answer).substr(cut)), ResponseHead::State::Complete) << cut;
    EXPECT_EQ(answer.substr(cut + h.Consumed()), "hello") << cut;
    EXPECT_EQ(h.Status(), 206);
    EXPECT_TRUE(h.Http11());
    EXPECT_EQ(h.ContentLength(), 5);
    EXPECT_EQ(h.RangeStart(), 10);
    EXPECT_EQ(h.RangeTotal(), 100);
    EXPECT_FALSE(h.Header("Location"));
  }
}

// A head lives as long as its answer, and the read that ends it may carry half a megabyte of
// body: none of that may stay behind in the head.
TEST(ResponseHead, KeepsNoRoomForTheBodyThatCameWithIt) {
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 400000\r\n\r\n";
  const std::string answer = head + std::string(400000, 'b');
  for (const std::size_t cut : {std::size_t{0}, std::size_t{10}}) {  // one read, or two
    ResponseHead h;
    if (cut > 0) {
      ASSERT_EQ(h.Feed(std::string_view(answer).substr(0, cut)), ResponseHead::State::Incomplete);
    }
    ASSERT_EQ(h.Feed(std::string_view(answer).substr(cut)), ResponseHead::State::Complete);
    EXPECT_EQ(h.Text(), head);
    EXPECT_EQ(h.Consumed(), head.size() - cut);
    // Equal text is not enough: a string shortened to the 43 bytes of the head can still hold the
    // buffer that took 400000 more.
    EXPECT_LT(h.Text().capacity(), 4096u) << cut;
  }
}

TEST(ResponseHead, RefusesWhatIsNotHttp) {
  ResponseHead h;
  EXPECT_EQ(h.Feed("HT"), ResponseHead::State::Incomplete);
  EXPECT_EQ(h.Feed("ML <html>"), ResponseHead::State::NotHttp);
  ResponseHead big;
  // No blank line arrives here, so the bound has to act while the head is still growing, not just
  // once it is complete.
  EXPECT_EQ(big.Feed("HTTP/1.0 200 OK\r\nX: " + std::string(300 * 1024, 'a')),
            ResponseHead::State::TooLarge);
  // The bound holds when the whole oversized head comes in one read.
  ResponseHead whole;
  EXPECT_EQ(whole.Feed("HTTP/1.0 200 OK\r\nX: " + std::string(300 * 1024, 'a') + "\r\n\r\n"),
            ResponseHead::State::TooLarge);
}

// The length decides where the body ends, so two different values are refused, as separate fields
// or as one list. Repeating the same number is accepted.
TEST(ResponseHead, LengthsThatDisagreeAreRefused) {
  const struct {
    std::string lengths;
    ResponseHead::State state;
  } cases[] = {
      {"Content-Length: 5\r\nContent-Length: 10\r\n", ResponseHead::State::NotHttp},
      {"Content-Length: 5, 10\r\n", ResponseHead::State::NotHttp},
      {"Content-Length: 5\r\ncontent-length:  5 \r\n", ResponseHead::State::Complete},
  };
  for (const auto& c : cases) {
    ResponseHead h;
    EXPECT_EQ(h.Feed("HTTP/1.1 200 OK\r\n" + c.lengths + "\r\nhello"), c.state) << c.lengths;
  }
}

TEST(ResponseHead, FieldReadings) {
  // A length of -1 stands for a missing field and for an unreadable one such as 12x, and differs
  // from a stated 0. A status that is no number still completes the head and reads as 0. Names
  // must match whole, so X-Transfer-Encoding does not count.
  struct Case {
    std::string head;
    int status;
    int64_t length;
    bool chunked;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\n", 200, -1, false},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 12x\r\n\r\n", 404, -1, false},
      {"HTTP/1.1 200 OK\nTransfer-Encoding: gzip, Chunked\n\n", 200, -1, true},
      {"HTTP/1.1 200 OK\r\nX-Transfer-Encoding: chunked\r\nContent-Length: 0\r\n\r\n", 200, 0,
       false},
      {"HTTP/1.1 abc\r\n\r\n", 0, -1, false},
  };
  for (const Case& c : cases) {
    ResponseHead h;
    ASSERT_EQ(h.Feed(c.head), ResponseHead::State::Complete) << c.head;
    EXPECT_EQ(h.Status(), c.status) << c.head;
    EXPECT_EQ(h.ContentLength(), c.length) << c.head;
    EXPECT_EQ(h.Chunked(), c.chunked) << c.head;
  }
}

// Joins what the sink receives. The loop stops at Done, so pieces lying wholly behind the last
// size line are not fed; input that runs out earlier leaves done false.
std::string DecodeInPieces(const std::string& body, std::size_t piece, bool* done) {
  ChunkedDecoder dec;
  std::string out;
  for (std::size_t i = 0; i < body.size() && !dec.Done(); i += piece)
    dec.Feed(std::string_view(body).substr(i, piece), [&](std::string_view d) {
      out += d;
      return true;
    });
  *done = dec.Done();
  return out;
}

TEST(ChunkedDecoder, SurvivesEverySplit) {
  // Sizes are hexadecimal: 1a announces the 26 letters z, and the extension after the semicolon is
  // skipped. The last chunk mixes in bare line feeds, which must work at any split too.
  const std::string body = "3\r\nabc\r\n1a;name=value\r\n" + std::string(26, 'z') +
                           "\r\n3\ndef\n0\r\nTrailer: x\r\n\r\n";
  for (std::size_t piece = 1; piece <= body.size(); ++piece) {
    bool done = false;
    EXPECT_EQ(DecodeInPieces(body, piece, &done), "abc" + std::string(26, 'z') + "def") << piece;
    EXPECT_TRUE(done) << piece;
  }
}

TEST(ChunkedDecoder, WaitsForTheLastSizeLineAndStopsAtIt) {
  ChunkedDecoder dec;
  std::string out;
  const auto sink = [&](std::string_view d) {
    out += d;
    return true;
  };
  // All 10 bytes are taken: 3 for the size line, 5 of data, 2 for the line end. The lone 0 fed
  // next decides nothing, since more digits could follow it.
  EXPECT_EQ(dec.Feed("5\r\nhello\r\n", sink), 10u);
  EXPECT_FALSE(dec.Done());
  dec.Feed("0", sink);
  EXPECT_FALSE(dec.Done());
  // Only the line end of the zero size line counts as taken; the blank line and "extra" are left
  // to the caller.
  EXPECT_EQ(dec.Feed("\r\n\r\nextra", sink), 2u);
  EXPECT_TRUE(dec.Done());
  EXPECT_EQ(out, "hello");
}

// A sink that stops (its socket failed or is gone) ends the decoding inside the chunk.
TEST(ChunkedDecoder, StopsTheMomentItsSinkSaysSo) {
  ChunkedDecoder dec;
  int calls = 0;
  // The first call raises the counter to 1, so the sink answers false at once. The 6 bytes are the
  // size line and abc: data the sink was given counts as taken even when it stops.
  EXPECT_EQ(
      dec.Feed("3\r\nabc\r\n3\r\ndef\r\n0\r\n\r\n", [&](std::string_view) { return ++calls < 1; }),
      6u);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(dec.Done());
}

TEST(ChunkedDecoder, RejectsGarbage) {
  // In turn: a size that is not hexadecimal, data without its line end, and a size beyond 64 bits.
  // The sink accepts everything, so the failure comes from the input.
  for (std::string bad : {"zz\r\n", "5\r\nhelloXX", "ffffffffffffffffff\r\n"}) {
    ChunkedDecoder dec;
    dec.Feed(bad, [](std::string_view) { return true; });
    EXPECT_TRUE(dec.Failed()) << bad;
  }
}

TEST(FileNameGuess, QueryNames) {
  // A dotted query value can replace the name before the question mark, even from a later
  // parameter: view?f=a&b=c.gif gives c.gif, while id=123 leaves download.php. The value may lose
  // its ending: abc.zip stays whole, but x.jpeg becomes x.
  const std::pair<std::string, std::string> cases[] = {
      {"file.zip", "file.zip"},
      {"a:b*c.txt", "a b c.txt"},
      {"download.php?id=123", "download.php"},
      {"dl.php?file=abc.zip", "abc.zip"},
      {"d.php?f=a.zip&x=1", "a.zip"},
      {"view?f=a&b=c.gif", "c.gif"},
      {"get.cgi?name=x.jpeg", "x"},
      {"x.php?a=1.2.3", "1"},
      {"q?a=b.tar.gz", "b.tar"},
      {"a?b?c.zip", "a"},
      {"?x=y.zip", "y.zip"},
      {"page?x", "page"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(transfer::MP_FileNameGuess(in, true), out) << in;
  EXPECT_EQ(transfer::MP_FileNameGuess("a:b?c", false), "a:b?c");
}

TEST(FileNameGuess, SavedNamesAreOneSafeComponent) {
  EXPECT_EQ(transfer::NameFromPath("/dir/"), "index.html");
  EXPECT_EQ(transfer::NameFromPath("/dir/.."), "");
  // A server's name is never a hidden file's, nor "." or "..".
  EXPECT_EQ(transfer::NameFromContentDisposition("attachment; filename=\"../x\""), "__ x");
  EXPECT_EQ(transfer::NameFromContentDisposition("attachment; filename=a/b; size=3"), "a b");
  EXPECT_EQ(transfer::NameFromContentDisposition("attachment; filename=.."), "__");
  EXPECT_EQ(transfer::NameFromContentDisposition("attachment; filename=\".\""), "_");
  // The blank is dropped before the leading dot is replaced; otherwise the dot would escape as not
  // being first.
  EXPECT_EQ(transfer::NameFromContentDisposition("attachment; filename=\" .bashrc\""), "_bashrc");
  EXPECT_EQ(transfer::NameFromContentDisposition("attachment; filename=../../x11"), "__ .. x11");
  // The explicit length keeps the zero byte and the b; a string made from the plain literal would
  // end at a.
  EXPECT_EQ(transfer::NameFromContentDisposition(std::string("filename=a\0b", 12)), "a b");
  EXPECT_EQ(transfer::NameFromContentDisposition("inline"), "");
  // A quoted string is read whole (its escapes undone), then made safe like any server name.
  EXPECT_EQ(transfer::NameFromContentDisposition("attachment; filename=\"odd name;x.bin\""),
            "odd name;x.bin");
  EXPECT_EQ(transfer::NameFromContentDisposition(
                "attachment;filename= \"say \\\"hi\\\" \\\\ x.bin\" ; size=3"),
            "say \"hi\" \\ x.bin");
  EXPECT_EQ(transfer::NameFromContentDisposition("attachment; filename=\"../a;b/c\""), "__ a;b c");
}

TEST(FileNameGuess, LastModified) {
  const auto d =
      transfer::MP_GMT("HTTP/1.1 200 OK\r\nlast-MODIFIED: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->UnixSeconds(), 784111777);
  EXPECT_FALSE(transfer::MP_GMT("HTTP/1.1 200 OK\r\nX-Last-Modified: x\r\n\r\n"));
}

// The window shows these texts for the codes; 5, 7, 8 and 9 show the status's reason instead.
TEST(DownloadErrorCode, TextsAndTheStatusesThatHaveTheirOwnCode) {
  using transfer::DownloadErrorCode;
  // The position in this list is the code, so an entry put in the middle would shift those after
  // it. Codes outside 0 to 17 give an empty text.
  const std::vector<std::string> texts = {"Content-Length不明",
                                          "Content-Lengthサイズ異常",
                                          "URL異常",
                                          "ダウンロードフォルダ不明",
                                          "ダウンロードファイル不明",
                                          "",
                                          "同一ファイル存在",
                                          "",
                                          "",
                                          "",
                                          "プロキシ不正",
                                          "タイムアウト",
                                          "サイズ制限で制限されました",
                                          "リダイレクト制限で制限されました",
                                          "BASIC認証エラー",
                                          "CRC/MD5不一致",
                                          "リダイレクト数制限",
                                          "Socket Error"};
  for (int code = 0; code < 18; ++code)
    EXPECT_EQ(transfer::DownloadErrorText(code), texts[code]) << code;
  EXPECT_EQ(transfer::DownloadErrorText(18), "");
  EXPECT_EQ(transfer::DownloadErrorText(-1), "");
  EXPECT_EQ(transfer::ToInt(DownloadErrorCode::TooManyRedirects), 16);
  // BadAnswer collects the statuses without a code of their own, among them 204, a success in
  // HTTP, and 0, which ResponseHead gives for an unreadable status.
  const std::pair<int, DownloadErrorCode> statuses[] = {
      {400, DownloadErrorCode::BadRequest}, {403, DownloadErrorCode::Forbidden},
      {404, DownloadErrorCode::NotFound},   {416, DownloadErrorCode::BadAnswer},
      {500, DownloadErrorCode::BadAnswer},  {204, DownloadErrorCode::BadAnswer},
      {0, DownloadErrorCode::BadAnswer}};
  for (const auto& [status, code] : statuses) EXPECT_EQ(transfer::CodeForStatus(status), code);
}

}  // namespace
