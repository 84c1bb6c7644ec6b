/*
 * Runs real downloads against a scripted local server and compares what the socket reports, and
 * what ends up on disk, with exact expectations. The server hands out its queued answers in order,
 * one per request, so a test queues as many as its runs will ask for; a resume takes two, one that
 * finds the partial file and one for the ranged request. Transfer records the socket's callbacks
 * as strings until the download ends, and its folder lasts from one Run to the next, so a second
 * Run meets the file the first one left. A successful download reports "Complete" and then the
 * plain socket "Error", while a failed one ends in "DownloadError" with a code.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Thread.h"
#include "platform/text/CRC32.h"
#include "support/NginxFixture.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/SingleTransfer.h"
#include "support/TestCa.h"
#include "transfer/DownloadSocket.h"
#include "transfer/FolderLayout.h"

namespace {

using test::End;
using test::Reply;
using test::Script;
using test::ScriptedHttpServer;
using Transfer = test::SingleTransfer;
using test::ReadFile;
using test::WriteFile;

using Events = std::vector<std::string>;

TEST(DownloadSocket, WholeAnswerWithLength) {
  ScriptedHttpServer server;
  // The server keeps the connection open, so the end of the body has to be found by counting to
  // Content-Length. The first cut, at 20, falls three bytes into the second header line (the
  // status line takes 17), so the head itself arrives in pieces.
  server.Add({.replies = {Reply::Chunks("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789",
                                        {20, 25}, 10)},
              .end = End::KeepOpen});
  Transfer t;
  // Makes the request line say HTTP/1.1; without it the socket asks with HTTP/1.0, as the redirect
  // test expects.
  t.s.HTTP11Check = true;
  t.s.FileBufferSize = 4;
  // "Start" carries the whole length, the offset the download begins at and the file name;
  // "Complete" carries the final size.
  EXPECT_EQ(t.Run(server.Url("/d/f.bin")),
            (Events{"Connected", "Start 10 0 f.bin", "Complete 10", "Error"}));
  EXPECT_EQ(t.File("f.bin"), "0123456789");
  EXPECT_EQ(t.saved, 10);
  EXPECT_EQ(server.Request(0),
            "GET /d/f.bin HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                "\r\nConnection: Close\r\nAccept-Language: ja,en-us\r\n\r\n");
}

TEST(DownloadSocket, BodyEndedByCloseAndChunkedBodies) {
  // Two chunks, "abcd" and "e", the second with an extension after its size that must not be read
  // as part of the number or the data. The head is 47 bytes long, so the first size line covers
  // bytes 47 to 49.
  const std::string chunked =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
      "4\r\nabcd\r\n1;x=y\r\ne\r\n0\r\n\r\n";
  struct Case {
    std::string answer;
    std::vector<std::size_t> cuts;
    std::string start;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\nabcde", {19, 21}, "Start -1 0 f"},
      {chunked, {49, 51, 56, 57, 62}, "Start -1 0 f"},
      {chunked, {60, 61}, "Start -1 0 f"},
  };
  // No case announces a length, hence -1 in "Start". The first cuts hit awkward places: 19 is
  // exactly the end of the HTTP/1.0 head, 49 parts the CR from the LF of the first chunk size, and
  // 60 falls inside the chunk extension.
  for (const Case& c : cases) {
    ScriptedHttpServer server;
    server.Add({.replies = {Reply::Chunks(c.answer, c.cuts, 15)}});
    Transfer t;
    EXPECT_EQ(t.Run(server.Url("/f")), (Events{"Connected", c.start, "Complete 5", "Error"}))
        << c.answer;
    EXPECT_EQ(t.File("f"), "abcde");
  }
}

// A close in the middle of the body gives "Error" without "Complete" and no DownloadError. The
// five bytes stay, and the next Run of the same address continues them from offset 5 instead of
// starting over or choosing another name.
TEST(DownloadSocket, CloseMidBodyKeepsThePartAndResumesToTheSameFile) {
  ScriptedHttpServer server;
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
  server.Add({.replies = {Reply::Of(head + "01234")}});
  // Sends only the head and stays open, so the socket must decide on the resume from the head
  // alone, without waiting for a body or a close.
  server.Add({.replies = {Reply::Of(head)}, .end = End::KeepOpen});  // seen: a resume follows
  server.Add(
      Script::Answer("HTTP/1.1 206 Partial\r\nContent-Length: 5\r\n"
                     "Content-Range: bytes 5-9/10\r\n\r\n56789"));
  Transfer t;
  EXPECT_EQ(t.Run(server.Url("/f")), (Events{"Connected", "Start 10 0 f", "Error"}));
  EXPECT_EQ(t.File("f"), "01234");
  EXPECT_EQ(t.Run(server.Url("/f")),
            (Events{"Connected", "Connected", "Start 10 5 f", "Complete 10", "Error"}));
  EXPECT_EQ(t.File("f"), "0123456789");
  // Index 2 is the third request over both runs: the first Run made request 0, the second made 1
  // to find the partial and 2 to resume it.
  EXPECT_NE(server.Request(2).find("Range: bytes=5-\r\n"), std::string::npos);
}

// A plain body of known length goes from the connection to the file without passing through
// the socket's buffer: bytes that drip in after pauses, a single byte among them, bytes the
// server sends past the length, and a connection that ends early.
TEST(DownloadSocket, PlainBodyFromTheConnectionKeepsEveryByteInOrder) {
  // Random content makes a lost, repeated or swapped block visible, and the odd length of 1048579
  // keeps the end of the body off any even block boundary.
  const std::string body = test::RandomBytes(1024 * 1024 + 3);
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  const std::string n = std::to_string(body.size());
  struct Case {
    std::string answer;
    std::vector<std::size_t> cuts;
    End end;
    Events events;
    std::size_t kept;  // bytes of the body in the file
  };
  // In order: the whole body in uneven pieces; 1000 surplus bytes on an open connection, which
  // must neither reach the file nor delay the completion; and a close after 600000 bytes, which
  // must keep exactly those and report no "Complete".
  const Case cases[] = {
      {head + body,
       {head.size() + 70000, 1, 300000, 5},
       End::Close,
       {"Connected", "Start " + n + " 0 f", "Complete " + n, "Error"},
       body.size()},
      {head + body + std::string(1000, 'x'),
       {head.size() + 200000},
       End::KeepOpen,
       {"Connected", "Start " + n + " 0 f", "Complete " + n, "Error"},
       body.size()},
      {head + body.substr(0, 600000),
       {head.size() + 100000, 1},
       End::Close,
       {"Connected", "Start " + n + " 0 f", "Error"},
       600000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    ScriptedHttpServer server;
    server.Add({.replies = {Reply::Chunks(c.answer, c.cuts, 30)}, .end = c.end});
    Transfer t;
    EXPECT_EQ(t.Run(server.Url("/f")), c.events);
    // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of binary data.
    EXPECT_TRUE(t.File("f") == body.substr(0, c.kept));
  }
  // A reset: what the file holds is a prefix of the body.
  ScriptedHttpServer server;
  // A reset may discard bytes that were received but not yet read, so the size of the file cannot
  // be predicted; only its being a prefix of at most 600000 bytes is checked.
  server.Add({.replies = {Reply::Chunks(head + body.substr(0, 600000), {head.size() + 100000}, 30)},
              .end = End::Reset});
  Transfer t;
  t.Run(server.Url("/f"));
  // back() on an empty vector is undefined, so the test must stop here if nothing was reported.
  ASSERT_FALSE(t.events.empty());
  EXPECT_NE(t.events.back(), "Complete " + n);
  const std::string got = t.File("f");
  EXPECT_LE(got.size(), 600000u);
  EXPECT_TRUE(got == body.substr(0, got.size()));
}

// Each Run uses two answers. In the first, the ranged request gets a 200, so the "old" part is
// replaced from the start rather than having "new!" appended to it. In the second, the ranged
// request gets a 416.
TEST(DownloadSocket, ResumeAnsweredWith200RewritesAndReset416IsSameFile) {
  ScriptedHttpServer server;
  const std::string whole = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnew!";
  server.Add(Script::Answer(whole));
  server.Add(Script::Answer(whole));
  server.Add(Script::Answer(whole));
  // No Content-Range gives the size here, so nothing confirms that the four bytes on disk are the
  // whole file, and the download ends with code 6 instead of "Complete".
  server.Add(Script::Answer("HTTP/1.1 416 Range\r\n\r\n"));
  Transfer t;
  // Shorter than the file: a part longer than it would not be resumed at all.
  test::WritePartial(t.Folder() + "/f", "old", server.Url("/f"));
  EXPECT_EQ(t.Run(server.Url("/f")).back(), "Error");
  EXPECT_EQ(t.File("f"), "new!");
  test::WritePartial(t.Folder() + "/f", "new!", server.Url("/f"));  // whole, but not known so
  EXPECT_EQ(
      t.Run(server.Url("/f")),
      (Events{"Connected", "Connected", "DownloadError 6 f 416 Requested Range Not Satisfiable"}));
}

// A partial begun in the second its file was modified keeps a weak Last-Modified; a later
// answer names the same date as strong. The same version all the same: the whole file is there.
TEST(DownloadSocket, RefusalOfTheSameDateCompletesAPartialMarkedWeak) {
  ScriptedHttpServer server;
  const std::string dated =
      "Last-Modified: Tue, 01 Dec 2026 10:00:00 GMT\r\nDate: Tue, 01 Dec 2026 10:05:00 GMT\r\n";
  server.Add(Script::Answer("HTTP/1.1 200 OK\r\n" + dated + "Content-Length: 4\r\n\r\nnew!"));
  server.Add(Script::Answer(
      "HTTP/1.1 416 Range\r\nContent-Range: bytes */4\r\n"
      "Last-Modified: Tue, 01 Dec 2026 10:00:00 GMT\r\nDate: Tue, 01 Dec 2026 10:05:00 GMT\r\n"
      "Content-Length: 0\r\n\r\n"));
  // Would answer a third request; the two "Connected" events expected below mean that none is
  // made.
  server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnew!"));
  Transfer t;
  test::WriteFile(t.Folder() + "/f", "new!");
  // The mark is set by hand because the test needs the weak form, with "W/" before the date. It
  // must carry the address of the download for the file to be taken as its partial.
  ASSERT_TRUE(transfer::PartialMark::Set(pf::FolderItem(t.Folder() + "/f"), server.Url("/f"),
                                         {.validator = "W/Tue, 01 Dec 2026 10:00:00 GMT"}));
  // There is no "Start", because no body is transferred; the socket goes from the refusal straight
  // to "Complete 4".
  EXPECT_EQ(t.Run(server.Url("/f")), (Events{"Connected", "Connected", "Complete 4", "Error"}));
  EXPECT_EQ(t.File("f"), "new!");
}

TEST(DownloadSocket, SameNamePolicies) {
  const std::string whole = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nnew";
  {
    ScriptedHttpServer server;
    server.Add(Script::Answer(whole));
    Transfer t;
    WriteFile(t.Folder() + "/f.txt", "old");
    // Policy 1 refuses a name that is taken: code 6, and the old file stays untouched.
    t.s.SameFileName = 1;
    EXPECT_EQ(t.Run(server.Url("/f.txt")).back(), "DownloadError 6 f.txt");
    EXPECT_EQ(t.File("f.txt"), "old");
  }
  {
    ScriptedHttpServer server;
    server.Add(Script::Answer(whole));
    Transfer t;
    WriteFile(t.Folder() + "/f.txt", "old");
    WriteFile(t.Folder() + "/f1.txt", "old");
    // Policy 3 puts a number before the extension and takes the first free name. With f.txt and
    // f1.txt present, that is f2.txt.
    t.s.SameFileName = 3;
    EXPECT_EQ(t.Run(server.Url("/f.txt"))[1], "Start 3 0 f2.txt");
    EXPECT_EQ(t.File("f2.txt"), "new");
    EXPECT_EQ(t.File("f.txt"), "old");
    // Every numbered name taken: the download fails rather than overwrite the last one.
    for (int n = 1; n < 10000; ++n) WriteFile(t.Folder() + "/f" + std::to_string(n) + ".txt", "");
    // The loop left this file empty; giving it content makes an overwrite of the last candidate
    // detectable.
    WriteFile(t.Folder() + "/f9999.txt", "old");
    server.Add(Script::Answer(whole));
    t.s.SameFileName = 3;
    EXPECT_EQ(t.Run(server.Url("/f.txt")).back(), "DownloadError 6 f.txt");
    EXPECT_EQ(t.File("f9999.txt"), "old");
  }
  {
    // Overwrite: an answer that breaks before any new byte leaves the old file alone.
    ScriptedHttpServer server;
    // The head arrives but no body byte does, so the old file must not be truncated when the
    // answer is accepted, only once there is something to write.
    server.Add({.replies = {Reply::Of("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n")},
                .end = End::Reset});
    server.Add(Script::Answer(whole));
    Transfer t;
    WriteFile(t.Folder() + "/f.txt", "old");
    t.s.SameFileName = 2;
    EXPECT_EQ(t.Run(server.Url("/f.txt")).back(), "DownloadError 17 f.txt 接続が切れました");
    EXPECT_EQ(t.File("f.txt"), "old");
    t.s.SameFileName = 2;
    EXPECT_EQ(t.Run(server.Url("/f.txt")).back(), "Error");
    EXPECT_EQ(t.File("f.txt"), "new");
  }
}

// A start never re-enters its caller: its failure comes on the next loop turn.
TEST(DownloadSocket, StartFailuresArriveOnTheNextTurn) {
  Transfer t;
  // Checks both halves of the rule: nothing is reported before MP_DownloadStart returns, and
  // something is once the loop runs. All calls share one socket, so each also shows that a failed
  // start leaves it ready for the next.
  const auto once = [&](const std::string& url, const std::string& proxy, int port,
                        const std::string& folder) {
    t.events.clear();
    t.s.MP_DownloadStart(url, pf::FolderItem(folder), proxy, port, "");
    EXPECT_TRUE(t.events.empty()) << url;
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
    // returns void.
    EXPECT_TRUE(test::RunUntil([&] { return !t.events.empty(); })) << url;
    return t.events;
  };
  // These starts fail before any connection, so no "Connected" is seen and host "h" need not
  // exist. Code 10 is for a proxy with port 0, 2 for another scheme or an address without a path,
  // 4 for a path that ends in "..", and 3 for a missing folder.
  EXPECT_EQ(once("http://h/f", "p", 0, t.Folder()), (Events{"DownloadError 10 "}));
  EXPECT_EQ(once("ftp://h/f", "", 0, t.Folder()), (Events{"DownloadError 2 "}));
  EXPECT_EQ(once("http://h", "", 0, t.Folder()), (Events{"DownloadError 2 "}));
  EXPECT_EQ(once("http://h/d/..", "", 0, t.Folder()), (Events{"DownloadError 4 "}));
  EXPECT_EQ(once("http://h/f", "", 0, t.Folder() + "/missing"), (Events{"DownloadError 3 f"}));
}

// Separators and NUL become spaces and ".." becomes "__", so "../x" is saved as "__ x" in the
// download folder. The NUL case passes its length of 4 because a plain literal would end after
// "n".
TEST(DownloadSocket, HostileNamesStayInTheFolder) {
  struct Case {
    std::string disposition, saveAs, expected;
  } cases[] = {
      {"attachment; filename=\"../x\"", "", "__ x"},
      {"attachment; filename=..", "", "__"},
      {"", "a/b", "a b"},
      {"", std::string("n\0ul", 4), "n ul"},
  };
  for (const Case& c : cases) {
    ScriptedHttpServer server;
    server.Add(Script::Answer(
        "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n" +
        (c.disposition.empty() ? "" : "Content-Disposition: " + c.disposition + "\r\n") + "\r\nx"));
    Transfer t;
    t.s.SaveFilename = c.saveAs;
    EXPECT_EQ(t.Run(server.Url("/f.bin")).back(), "Error") << c.expected;
    EXPECT_EQ(t.File(c.expected), "x") << c.expected;
  }
}

TEST(DownloadSocket, RedirectsAndBasicRetry) {
  ScriptedHttpServer server;
  // The relative Location is resolved against the folder of the first address: /d/f.bin with
  // sub/g.bin gives /d/sub/g.bin. The cookie set by the redirect has to go along with the
  // following request.
  server.Add(
      Script::Answer("HTTP/1.1 302 Found\r\nSet-Cookie: k=v\r\nLocation: sub/g.bin\r\n\r\n"));
  server.Add(Script::Answer("HTTP/1.1 401 Auth\r\n\r\n"));
  server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
  server.Add(Script::Answer("HTTP/1.1 302 Found\r\nLocation: ftp://x/y\r\n\r\n"));
  Transfer t;
  t.s.AuthorizationID = "id";
  t.s.AuthorizationPass = "pw";
  // With this option the credentials wait until the server asks: request 1 carries none, and only
  // the repeat after the 401 sends "id:pw" in Base64.
  t.s.AuthorizationOption = 0;
  EXPECT_EQ(t.Run(server.Url("/d/f.bin")).back(), "Error");
  EXPECT_EQ(t.File("g.bin"), "ok");
  EXPECT_EQ(server.Request(1).substr(0, 27), "GET /d/sub/g.bin HTTP/1.0\r\n");
  EXPECT_NE(server.Request(1).find("Cookie: k=v; \r\n"), std::string::npos);
  EXPECT_EQ(server.Request(1).find("Authorization"), std::string::npos);
  EXPECT_NE(server.Request(2).find("Authorization: Basic aWQ6cHc=\r\n"), std::string::npos);
  // A redirect is held to the same rule as a start address, so leading to ftp gives code 2 again.
  EXPECT_EQ(t.Run(server.Url("/f")).back(), "DownloadError 2 f");
}

TEST(DownloadSocket, SilentServerTimesOutAndSizeLimit) {
  ScriptedHttpServer server;
  // Two of nine bytes and then silence on an open connection, so only the timeout can end this
  // download.
  server.Add({.replies = {Reply::Of("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nab")},
              .end = End::KeepOpen});
  server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabcdefghi"));
  Transfer t;
  t.s.TimeOut = 300;
  EXPECT_EQ(t.Run(server.Url("/f")).back(), "DownloadError 11 f");
  EXPECT_EQ(t.File("f"), "ab");  // kept for a resume
  // The announced length equals the limit and is already refused, before any "Start".
  t.s.DownloadRestriction = 9;
  // Overwriting keeps the "ab" of the first run from being resumed, which would add a second
  // "Connected".
  t.s.SameFileName = 2;
  EXPECT_EQ(t.Run(server.Url("/f")), (Events{"Connected", "DownloadError 12 f"}));
}

TEST(DownloadSocket, HashCheckedAfterTheBody) {
  const std::string body = "checked body";
  for (bool good : {true, false}) {
    ScriptedHttpServer server;
    server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n" + body));
    Transfer t;
    t.s.CRCHash = good ? pf::CRC32Text(pf::CRC32(body)) : "00000000";
    // A match adds "v" to "Complete". A mismatch shows only after the body was received, so
    // "Start" is still reported, but code 15 takes the place of "Complete" and the file is
    // removed.
    const Events e = t.Run(server.Url("/h.txt"));
    if (good) {
      EXPECT_EQ(e, (Events{"Connected", "Start 12 0 h.txt", "Complete 12 v", "Error"}));
    } else {
      EXPECT_EQ(e, (Events{"Connected", "Start 12 0 h.txt", "DownloadError 15 h.txt"}));
      EXPECT_FALSE(QFile::exists(QString::fromStdString(t.Folder() + "/h.txt")));
    }
  }
}

TEST(DownloadSocket, FolderModeBuildsTheLayout) {
  ScriptedHttpServer server;
  server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"));
  Transfer t;
  t.s.DirectorySave = 1;
  EXPECT_EQ(t.Run(server.Url("/a/b/f")).back(), "Error");
  EXPECT_EQ(t.File("127.0.0.1_" + std::to_string(server.Port()) + "/a/b/f"), "x");
}

// A slow folder task leaves the body in the socket, where TCP holds the server back, instead of
// gathering it in memory; a server that closes meanwhile still gets its whole body saved.
TEST(DownloadSocket, SlowFolderTaskHoldsTheBodyBack) {
  const std::string big = test::RandomBytes(8 << 20);
  // Larger than the 65536 bytes the socket may buffer, so part of the body is still unread outside
  // it when the server closes. Without a length, that close is also what marks the end of the
  // body.
  const std::string small = test::RandomBytes(100000);
  struct Case {
    std::string answer;
    End end;
    std::string start;
    std::string body;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 8388608\r\n\r\n" + big, End::KeepOpen,
       "Start 8388608 0 f", big},
      {"HTTP/1.0 200 OK\r\n\r\n" + small, End::Close, "Start -1 0 f", small},
  };
  // The runner is shared by the whole process, so the previous one is kept and put back at the
  // end; otherwise later tests would run this slow one.
  const auto old = transfer::SetFolderScriptRunner(
      [](std::string_view, std::string_view) -> std::optional<std::string> {
        pf::Thread::Sleep(600);
        return "slow/f";
      });
  for (const Case& c : cases) {
    ScriptedHttpServer server;
    server.Add(Script::Answer(c.answer, c.end));
    Transfer t;
    t.s.DirectorySave = 10;
    std::size_t most = 0;
    QTimer probe;
    // Samples the buffer every 5 ms from the event loop and keeps the peak. The timer is declared
    // after the values its lambda refers to, so it is destroyed before them.
    QObject::connect(&probe, &QTimer::timeout, [&] { most = std::max(most, t.s.BufferedBytes()); });
    probe.start(5);
    EXPECT_EQ(t.Run(server.Url("/f")),
              (Events{"Connected", c.start, "Complete " + std::to_string(c.body.size()), "Error"}));
    EXPECT_TRUE(t.File("slow/f") == c.body);
    EXPECT_LE(most, std::size_t{65536});
  }
  transfer::SetFolderScriptRunner(old);
}

// The answer that finds a partial file may close while the folder task runs; that close is
// the old connection's, and the resume's body, still arriving, is saved whole.
TEST(DownloadSocket, CloseSeenBeforeAResumeDoesNotEndTheResume) {
  const auto old = transfer::SetFolderScriptRunner(
      [](std::string_view, std::string_view) -> std::optional<std::string> {
        pf::Thread::Sleep(300);
        return "slow/f";
      });
  ScriptedHttpServer server;
  server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789"));
  const std::string rest =
      "HTTP/1.1 206 Partial\r\nContent-Length: 5\r\n"
      "Content-Range: bytes 5-9/10\r\n\r\n56789";
  // "5" comes with the head, the rest long after the folder task.
  server.Add({.replies = {Reply::Chunks(rest, {rest.size() - 4}, 1000)}});
  Transfer t;
  t.s.DirectorySave = 10;
  // The partial has to lie where the runner's "slow/f" leads, or there would be nothing to resume.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(t.Folder() + "/slow")));
  test::WritePartial(t.Folder() + "/slow/f", "01234", server.Url("/f"));
  // If the old connection's close were applied to the new one, the file would end as "012345":
  // five bytes from before and the one that came with the head.
  EXPECT_EQ(t.Run(server.Url("/f")),
            (Events{"Connected", "Connected", "Start 10 5 f", "Complete 10", "Error"}));
  EXPECT_EQ(t.File("slow/f"), "0123456789");
  transfer::SetFolderScriptRunner(old);
}

TEST(DownloadSocket, TlsTrustedAndUntrusted) {
  const test::TestCa& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  // Both passes trust the same CA and differ only in the server's certificate and key, so the
  // failure comes from the certificate and not from the setup.
  for (bool trusted : {true, false}) {
    ScriptedHttpServer server({.tls = true,
                               .certFile = trusted ? ca.ServerCert() : ca.SelfSignedCert(),
                               .keyFile = trusted ? ca.ServerKey() : ca.SelfSignedKey()});
    server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    Transfer t;
    t.s.CaFile = ca.CaCert();
    EXPECT_EQ(t.Run(server.Url("/f")).back(),
              trusted ? "Error" : "DownloadError 17 f SSL接続エラー (自己署名証明書)");
    if (trusted) {
      EXPECT_EQ(t.File("f"), "ok");
    }
  }
}

TEST(DownloadSocket, NginxResumesAPartialFileToTheIdenticalFile) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "no nginx";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  const std::size_t size = 3 << 20;
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/big.bin", size));
  Transfer t;
  // RandomBytes gives the same bytes for the same range, so this part is a true beginning of the
  // served file. The resume then has to fetch the remaining 2145728 of 3145728 bytes, and any slip
  // at the join would show in the final comparison.
  test::WritePartial(t.Folder() + "/big.bin", test::RandomBytes(0, 1000000), nginx.Url("/big.bin"));
  t.s.HTTP11Check = true;
  EXPECT_EQ(t.Run(nginx.Url("/big.bin")),
            (Events{"Connected", "Connected", "Start 3145728 1000000 big.bin", "Complete 3145728",
                    "Error"}));
  EXPECT_TRUE(t.File("big.bin") == test::RandomBytes(0, size));
}

}  // namespace
