/*
 * Checks how the download window turns an item's stored settings into a probe, a single transfer,
 * a curl transfer or a segment. Each test writes numbered fields for stage index "1", calls a
 * set-up method directly, and reads the result from the socket's properties or from the request a
 * local server or proxy received. Handlers on the window's sockets are replaced or wrapped to
 * observe the end of a transfer, so they must be in place before the start call. The last test
 * runs a whole queue of failing items instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "support/LoopbackProxy.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "transfer/curlShell.h"

namespace {

using test::Script;
using test::ScriptedHttpServer;

// Separators inside stored values: the second splits the parts of a login or cookie field, the
// first splits a jar entry's URL from its cookie.
const std::string kChr1(1, '\x01');
const std::string kChr2(1, '\x02');

// The set-ups are the window's own; the tests reach them through a subclass.
class SetupWindow : public DownloadWindow {
 public:
  using DownloadWindow::MP_RefererSet;
  using DownloadWindow::MP_SegmentDownloadStart;
  using DownloadWindow::MP_SigleDownloadStart;
  using DownloadWindow::p_FileName;
  using DownloadWindow::p_Run;
  using DownloadWindow::p_Segment;
  using DownloadWindow::p_SpeedTicks;
};

// Gives each test a new window with a download folder and stage index "1", the two things a start
// needs besides a URL.
class DownloadWindowSetupTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    w_ = pf::NewWindow<SetupWindow>();
    w_->p_DownloadFolder = pf::FolderItem(home_.path().toStdString() + "/Documents");
    w_->p_StageIndex = "1";
  }
  // Item settings are keyed by stage index and field number, so Field(10, ...) writes "1#10",
  // which the set-ups read while p_StageIndex is "1".
  void Field(int n, const std::string& value) {
    w_->p_ListInfo->Value("1#" + std::to_string(n), value);
  }
  // Counts the probe's failures, and passes them on to the window.
  void CountProbeErrors() {
    // The window's handler is copied before it is replaced and captured by value, since this local
    // is gone when the handler runs.
    auto bound = w_->InfoDownloadSocket1->DownloadError;
    w_->InfoDownloadSocket1->DownloadError =
        [this, bound](InfoDownloadSocket& s, int code, const std::string& name,
                      const std::string& url, const std::string& head, const std::string& reason) {
          probeErrors_.push_back(code);
          w_->p_Run.Enter(ItemRun::Phase::Idle);  // as the window's stop does
          if (bound) bound(s, code, name, url, head, reason);
        };
  }

  pf::Ref<SetupWindow> w_;
  std::vector<int> probeErrors_;
};

TEST_F(DownloadWindowSetupTest,
       TheProbeSendsTheItemsRefererCookiesAgentAndSlotsAndCredentialsAfterA401) {
  ScriptedHttpServer server;
  // One answer per connection, in order: the refusal first, then the answer to the repeated
  // request.
  server.Add(Script::Answer("HTTP/1.1 401 Auth\r\nWWW-Authenticate: Basic\r\n\r\n"));
  server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody"));
  const std::string url = server.Url("/dir/file.bin");
  prefa& p = myglobal::Pref;
  // This setting sends the URL's own folder as referer: /dir/file.bin gives /dir/.
  p.Referer = "Server";
  p.CustomHeaderCheck = 1;
  // The flags go by slot, so the third one switches on CustomHeader[2] below.
  p.CustomHeaderUse = {1, 1, 1, 0, 0, 0, 0, 0};
  p.CustomHeader[2] = "X-Slot: two";
  w_->EditField1->SetText(url);
  Field(0, url);  // the item's own login goes to its own URL's origin only
  Field(8, "ItemAgent/1");
  // Only name and value are sent, without the path: this field and the jar entry below combine to
  // "a=1; b=2; jar=9".
  Field(15, "a=1" + kChr2 + kChr2 + "b=2; path=/");
  Field(9, "user" + kChr2 + "secret" + kChr2 + "0");
  Field(24, "the comment");
  w_->p_Cookie = {server.Url("/dir/") + kChr1 + "jar=9; path=/"};
  int infos = 0;
  // This replaces the window's handler without calling it, so the probe's answer is counted and no
  // download follows from it.
  w_->InfoDownloadSocket1->DownloadInfo = [&](InfoDownloadSocket&, double, const std::string&, int,
                                              const std::string&, const std::string&,
                                              const std::optional<pf::Date>&) { ++infos; };

  w_->MP_DownloadStart(true);
  EXPECT_TRUE(w_->MP_QueueRunning());
  EXPECT_EQ(w_->PushButton1->Caption(), "中止");
  EXPECT_EQ(w_->p_Comment, "the comment");
  ASSERT_TRUE(test::RunUntil([&] { return infos == 1; }));

  const std::string first = server.Request(0);
  // rfind with position 0 matches only at the very start, so this is a prefix test.
  EXPECT_EQ(first.rfind("GET /dir/file.bin HTTP/1.0\r\n", 0), 0u) << first;
  EXPECT_NE(first.find("User-Agent: ItemAgent/1\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("Referer: " + server.Url("/dir/") + "\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("Cookie: a=1; b=2; jar=9"), std::string::npos) << first;
  EXPECT_NE(first.find("X-Slot: two\r\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Authorization"), std::string::npos) << first;
  // The Base64 text is "user:secret", the first two parts of field 9.
  EXPECT_NE(server.Request(1).find("Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos);
  EXPECT_EQ(server.Connections(), 2);  // credentials once, after the 401
}

TEST_F(DownloadWindowSetupTest,
       TheProbeGoesThroughTheItemsProxyAndAskesForTheRangeOnTheSecondCheck) {
  ScriptedHttpServer server;
  server.SetFallback(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody"));
  test::LoopbackProxy proxy;
  const std::string url = server.Url("/f.bin");
  w_->EditField1->SetText(url);
  Field(10, "127.0.0.1:" + std::to_string(proxy.Port()));
  w_->p_BunkatsuMaeKakunin = true;
  // False keeps the split check's flag set above, and with it the probe asks for a range.
  w_->MP_DownloadStart(false);  // the second probe of the split check
  ASSERT_TRUE(proxy.WaitForHead(0));
  // A request to a proxy carries the absolute URL, which shows that the item's own proxy was used.
  EXPECT_EQ(proxy.RequestLine(0).rfind("GET " + url + " HTTP/1.", 0), 0u) << proxy.RequestLine(0);
  EXPECT_NE(proxy.Head(0).find("Range: bytes=10240-"), std::string::npos) << proxy.Head(0);

  // A fresh probe clears the split check's state.
  w_->p_BunkatsumaeHash = "abc";
  w_->MP_DownloadStart(true);
  EXPECT_FALSE(w_->p_BunkatsuMaeKakunin);
  EXPECT_EQ(w_->p_BunkatsumaeHash, "");
}

TEST_F(DownloadWindowSetupTest, AProbeThatCannotStartLeavesTheWindowIdle) {
  // Hooked up before the start, so that a refusal is counted however early it comes.
  CountProbeErrors();
  w_->EditField1->SetText("http://127.0.0.1:1/f.bin");
  Field(10, ":8080");  // a port without a host
  w_->MP_DownloadStart(true);
  ASSERT_TRUE(test::RunUntil([&] { return !probeErrors_.empty(); }));
  // Comparing the whole vector checks the code and also that the failure was reported once.
  EXPECT_EQ(probeErrors_, std::vector<int>{10});
  EXPECT_FALSE(w_->MP_QueueRunning());

  // Nothing starts without a folder or a URL.
  probeErrors_.clear();
  w_->EditField1->SetText("");
  w_->MP_DownloadStart(true);
  w_->EditField1->SetText("http://127.0.0.1:1/f.bin");
  w_->p_DownloadFolder = pf::FolderItem();
  w_->MP_DownloadStart(true);
  // The condition is never true, so this only runs the event loop for 50 ms and lets a late error
  // arrive before the list is checked.
  test::RunUntil([] { return false; }, 50);
  EXPECT_TRUE(probeErrors_.empty());
  EXPECT_FALSE(w_->MP_QueueRunning());
}

TEST_F(DownloadWindowSetupTest, TheSingleSetupDownloadsWithTheItemsSettingsOverASocketOrCurl) {
  ScriptedHttpServer server;
  server.Add(Script::Answer("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"));
  w_->EditField1->SetText(server.Url("/dir/a.txt"));
  Field(20, "saved.txt");
  Field(21, "8");
  Field(13, "60");
  // The run already holds another URL than the edit field, so the check after the start can tell
  // whether it was kept.
  w_->p_Run.Take("1", "http://original/");
  double completed = -1;
  // The window still hears of the end: the item is finished, not cut short.
  w_->DownloadSocket1->DownloadComplete = [&, window = w_->DownloadSocket1->DownloadComplete](
                                              DownloadSocket& s, double size, bool verified) {
    completed = size;
    window(s, size, verified);
  };
  w_->MP_SigleDownloadStart(true, false);
  EXPECT_EQ(w_->p_Run.URL(), "http://original/");  // kept across the stop
  // Field 21 counts in KiB and field 13 in seconds: 8 becomes 8 * 1024 = 8192 bytes, and 60
  // becomes 60000 ms.
  EXPECT_EQ(w_->DownloadSocket1->FileBufferSize, 8192);
  EXPECT_EQ(w_->DownloadSocket1->TimeOut, 60000);
  EXPECT_EQ(w_->p_Run.Current(), ItemRun::Phase::Single);
  EXPECT_TRUE(w_->MP_QueueRunning());
  EXPECT_EQ(w_->p_Comment, "");  // no #24
  ASSERT_TRUE(test::RunUntil([&] { return completed == 5; }));
  const pf::FolderItem folder(home_.path().toStdString() + "/Documents");
  // The name comes from field 20, not from the a.txt of the URL.
  EXPECT_TRUE(folder.Child("saved.txt").Exists());

  // An ftp:// item goes through the curl shell with the same settings; the password stays
  // out of the shell's URL and of the error log of the failure.
  w_->p_Run.Enter(ItemRun::Phase::Idle);
  w_->p_DownloadFolder = folder;  // the finished item's stop let go of it
  myglobal::Pref.ErrorLogCheck = 1;
  // Marks the end of the log so far, so that only the lines of the failing ftp item are searched.
  const size_t before = myglobal::g_ErrorLog.size();
  myglobal::Pref.TimeOut = 7;
  w_->EditField1->SetText("ftp://user:pw@127.0.0.1:1/x");
  w_->MP_SigleDownloadStart(true, false);
  // The login is cut out of the URL, and its user name is handed over separately.
  EXPECT_EQ(w_->curlShell1->GetURL, "ftp://127.0.0.1:1/x");
  EXPECT_EQ(w_->curlShell1->AuthorizationID, "user");
  EXPECT_EQ(w_->curlShell1->TimeOut(), 7);  // seconds for curl, not milliseconds
  ASSERT_TRUE(test::RunUntil([&] { return !w_->MP_QueueRunning(); }));
  const std::string logged = myglobal::g_ErrorLog.substr(before);
  EXPECT_EQ(logged.find("pw"), std::string::npos) << logged;
}

TEST_F(DownloadWindowSetupTest, ASegmentSetupStartsOnlyItsOwnSocketAndOnlyTheLastIsFinal) {
  ScriptedHttpServer server;
  // The connection stays open after the ten bytes, so the server does not end the segment while
  // its settings are checked.
  server.SetFallback(
      Script::Answer("HTTP/1.1 206 Partial\r\nContent-Length: 10\r\n\r\n"
                     "0123456789",
                     test::End::KeepOpen));
  w_->EditField1->SetText(server.Url("/big.bin"));
  w_->p_FileName = "big.bin";
  // Five segments of 503 bytes in all; the last one takes the remainder, 103 instead of 100.
  w_->p_Segment = {100, 100, 100, 100, 103};
  w_->MP_SegmentDownloadStart(4, 401);
  EXPECT_TRUE(w_->SpeedDownloadSocket1(4).FinalSegmentCheck);
  // The start passed in is used unchanged: 401 here is also the first byte of the requested range.
  EXPECT_EQ(w_->SpeedDownloadSocket1(4).StartFileSize, 401);
  EXPECT_EQ(w_->SpeedDownloadSocket1(4).SegmentSize, 103);
  EXPECT_EQ(w_->SpeedDownloadSocket1(4).TrueFileName, "big.bin");
  EXPECT_EQ(w_->SpeedDownloadSocket1(2).OriginalURL(), "");  // untouched
  EXPECT_EQ(w_->p_Run.Current(), ItemRun::Phase::Split);
  EXPECT_EQ(w_->StaticText4->Text(), "ダウンロード中");
  EXPECT_GT(w_->p_SpeedTicks, 0);
  ASSERT_TRUE(server.WaitForRequest(0));
  EXPECT_NE(server.Request(0).find("Range: bytes=401-"), std::string::npos) << server.Request(0);
  w_->MP_SegmentDownloadStart(0, 1);
  EXPECT_FALSE(w_->SpeedDownloadSocket1(0).FinalSegmentCheck);
  // The segments are 0 to 4, so 5 is the first index out of range.
  w_->MP_SegmentDownloadStart(5, 1);  // no such segment: nothing happens
  for (int k = 0; k < 5; ++k) w_->SpeedDownloadSocket1(k).MP_Initialize();
}

}  // namespace

namespace {

// Sends a long queue through the window with a proxy setting that has no host, so every start is
// refused before any connection. Each refusal has to lead on to the next item until the queue is
// empty.
TEST_F(DownloadWindowSetupTest, AThousandItemsThatFailAtTheirStartEndWithAnIdleWindow) {
  prefa& p = myglobal::Pref;
  p.DLFolder = home_.path().toStdString() + "/Documents";
  p.ProxyCheck = 1;
  p.Proxy = ":8080";  // every start is refused (code 10)
  // Without retries each item fails exactly once, so the failure count must equal the item count.
  p.Retry = 0;
  std::string batch;
  for (int i = 0; i < 1000; ++i) batch += "http://127.0.0.1:1/f" + std::to_string(i) + ".bin\r";
  w_->EditField1->SetText("");
  int failures = 0;
  // Split downloads are off: each item goes straight to the single transfer, whose start
  // is refused.
  auto bound = w_->DownloadSocket1->DownloadError;
  w_->DownloadSocket1->DownloadError = [&failures, bound](
                                           DownloadSocket& s, int code, const std::string& name,
                                           const std::string& url, const std::string& reason) {
    EXPECT_EQ(code, 10);
    ++failures;
    // Passing the error on is what lets the window finish the item and move to the next.
    bound(s, code, name, url, reason);
  };
  w_->MP_ReadDownloadList(batch, "", false);
  // The first item sits in the edit field and the other 999 in the list.
  ASSERT_EQ(w_->ListBox1->ListCount() + 1, 1000);
  w_->MP_StartPush();
  // All three conditions are needed: between two items the queue may be idle for a moment while
  // others still wait.
  ASSERT_TRUE(test::RunUntil(
      [&] {
        return !w_->MP_QueueRunning() && w_->ListBox1->ListCount() == 0 &&
               w_->EditField1->Text().empty();
      },
      60000));
  EXPECT_EQ(failures, 1000);
  // This caption is the one the button shows during a run, so it must be gone.
  EXPECT_NE(w_->PushButton1->Caption(), "中止");
  // A timer still running could start another download after the queue has ended.
  EXPECT_EQ(w_->AutoDownloadTimer->Mode(), pf::Timer::kOff);
}

}  // namespace
