// The page-source fetch against loopback servers: the request a stage's fetch sends, how
// the page is gathered, and what its result does to a window's queue.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/LogModule.h"
#include "app/myglobal.h"
#include "fetch/DebugText.h"
#include "fetch/PageSourceWindow.h"
#include "fetch/SoceGetHTTPSocket.h"
#include "fetch/SoceGetThread.h"
#include "prefs/Pref.h"
#include "prefs/PreferenceFolder.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"

namespace {

using Lines = std::vector<std::string>;
using test::End;
using test::Reply;
using test::Script;
using test::ScriptedHttpServer;

// A window that records what the fetches do to it.
class RecordingWindow : public PageSourceWindow {
 public:
  // All sockets exist before the first fetch asks for one, and each writes its error codes into
  // the same list, so codes keeps the order of errors over the whole window.
  RecordingWindow() {
    for (auto& s : sockets) {
      s = std::make_unique<SoceGetHTTPSocket>();
      s->DownloadError = [this](InfoDownloadSocket&, int code, const std::string&,
                                const std::string&, const std::string&,
                                const std::string&) { codes.push_back(code); };
    }
  }
  void MP_CookieReload() override {}
  void MP_SplitOverOneConnection() override {}
  void MP_TickSplitBox() override {}
  // Lends out a plain pointer; the window keeps ownership, so a fetch must not use a socket after
  // the window is gone.
  SoceGetHTTPSocket* MP_SourceSocket(int index) override { return sockets[index].get(); }
  std::vector<std::string>& MP_CookieJar() override { return jar; }
  void MP_CookieAppend(const std::string& entry) override { jar.push_back(entry); }
  void MP_ShowBusy(bool) override {}
  void MP_SetTitle(const std::string& t) override { title = t; }
  // The call by which a stage asks for a further page. Thread fills in the defaults, the arguments
  // then replace some of them, and Start comes last so that the fetch runs with every field in
  // place.
  void MP_SourceGetThread(const std::string& url, int32_t splitNo, const std::string& scriptName,
                          const std::string& originalURL, const std::string& container,
                          bool headerCheck, const std::string& formText,
                          const std::string& comment) override {
    auto t = Thread(url, scriptName, splitNo);
    t->p_OriginalURL = originalURL;
    t->p_Container = container;
    t->p_HeaderCheck = headerCheck;
    t->p_FormSendText = formText;
    t->p_Comment = comment;
    t->Start();
  }
  // Joins the arguments with "|" so a test can compare one string, for example "U2|R|N2|C|M". An
  // empty argument shows as "||".
  void MP_AddDownloadItem(const std::string& url, const std::string& referer,
                          const std::string& name, const std::string& cookie,
                          const std::string& comment) override {
    added.push_back(url + "|" + referer + "|" + name + "|" + cookie + "|" + comment);
  }
  // Counts how often the queue was told to go on. A test expects exactly 1 where the item is
  // settled and 0 where the queue must be left alone.
  void MP_DownloadSelect2(bool) override { ++selects; }
  bool MP_QueueRunning() const override { return running; }
  // Empty once the current URL has been cleared, so a window without a waiting item no longer
  // matches a fetch started under key "7".
  std::string MP_CurrentItemKey() const override { return currentURL.empty() ? "" : key; }
  void MP_SetCurrentURL(const std::string& url) override { currentURL = url; }
  // Fields are kept by number. The tests read 0 for the URL, 20 for the file name, and 7, 15 and
  // 24 for referer, cookie and comment.
  void MP_SetCurrentField(int field, const std::string& value) override { fields[field] = value; }

  // Prepares a fetch but does not start it, so a test can still change its fields. The item key is
  // copied at this moment; a result that comes after the window has moved to another key can be
  // told apart by it.
  std::shared_ptr<SoceGetThread> Thread(const std::string& url, const std::string& script,
                                        int32_t stage) {
    auto t = std::make_shared<SoceGetThread>();
    t->p_DownloadWindowS = this;
    t->p_WindowLife = PageSourceLife();
    t->p_URL = url;
    t->p_ScriptName = script;
    t->p_SplitNo = stage;
    t->p_OriginalURL = url;
    t->p_ItemKey = MP_CurrentItemKey();
    return t;
  }

  std::array<std::unique_ptr<SoceGetHTTPSocket>, kSourceSockets> sockets;
  Lines jar, added;
  std::vector<int> codes;
  std::map<int, std::string> fields;
  // The defaults describe a window in the middle of its queue: an item waiting under key "7", with
  // running set below. Tests that clear the item have to set currentURL again before the next
  // fetch.
  std::string title, currentURL = "http://item/", key = "7";
  bool running = true;
  int selects = 0;
};

class PageSourceFetch : public ::testing::Test {
 protected:
  // The module state is reset before the preferences are set. ErrorLogCheck has to be on for the
  // test that reads g_ErrorLog, and the referer rule "Server" shows in the first request.
  void SetUp() override {
    myglobal::MG_ResetModuleState();
    myglobal::Pref = prefa{};
    myglobal::Pref.ErrorLogCheck = 1;
    myglobal::Pref.TimeOut = 30;
    myglobal::Pref.URLTranslationTiming = 1;
    myglobal::Pref.Referer = "Server";
  }
  void TearDown() override {
    myglobal::Pref = prefa{};
    myglobal::MG_ResetModuleState();
  }
  // A script whose stage 2 prints the page (with a marker), naming the file "n".
  static void EchoScript(const std::string& stage2 =
                             "S_DownloadFileName = \"n\"\n"
                             "Print \"http://file/\" + "
                             "Str(Len(S_Source))\n") {
    // The script text at index 2 is what runs for stage 2; the row is then padded with empty
    // columns to 11. The default script prints the length of the source it was given, so a test
    // can read from the resulting URL how many bytes arrived.
    Lines row{"echo.usc", "", stage2};
    row.resize(11);
    myglobal::Pref.ScriptURLTranslation = {row};
  }
  // Starts one fetch of `url` for stage 2 and waits until it has ended.
  void Fetch(const std::string& url, int timeoutMs = 5000) {
    // Runs a fetch through to its effect on the window. Because ASSERT_TRUE only leaves this
    // helper, a test goes on after a timeout and its later checks may fail as well.
    auto t = w.Thread(url, "echo.usc", 2);
    t->Start();
    const int before = w.selects + static_cast<int>(w.added.size());
    ASSERT_TRUE(test::RunUntil(
        [&] {
          // A fetch has ended when the window was told to go on or got a new item. An error code
          // counts only once socket 0 is free, since the stage may still run after an error. Old
          // codes must be cleared before a second fetch, or they could end the wait early.
          return w.selects + static_cast<int>(w.added.size()) > before ||
                 (!w.codes.empty() && !w.sockets[0]->p_ActiveCheck);
        },
        timeoutMs))
        << url;
    // Gives late callbacks a moment, so that a second, unwanted call would show in the counts.
    test::RunFor(20);
  }
  RecordingWindow w;
};

// Checks whole requests as in the other fetch tests, but through a thread and its window. The
// preferences are shared by all cases and the last one changes them, so a case added after it
// would inherit HTTP/1.1 and the custom slots.
TEST_F(PageSourceFetch, RequestBytes) {
  EchoScript();
  ScriptedHttpServer server;
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  struct Case {
    std::string name;
    std::function<void(SoceGetThread&)> set;
    std::string url, request;
  };
  prefa& pref = myglobal::Pref;
  pref.UserAgentCheck = 1;
  pref.UserAgent = "UA";
  const Case cases[] = {
      {"cookies cut at their attributes, referer by the rule",
       [](SoceGetThread& t) {
         // Only the part before the first ";" is sent, so "a=1; path=/" becomes "a=1". No referer
         // is set, so the rule makes one from the page's own folder, "/dir/".
         t.p_Cookie = {"a=1; path=/", "b=2"};
       },
       server.Url("/dir/p.html?x=1"),
       "GET /dir/p.html?x=1 HTTP/1.0\r\nHost: " + host +
           "\r\nUser-Agent: UA\r\nAccept-Language: ja,en-us\r\nReferer: http://" + host +
           "/dir/\r\nCookie: a=1; b=2; \r\n\r\n"},
      {"credentials in the URL, a form, a CR LF in the referer",
       [](SoceGetThread& t) {
         // Form text turns the request into a POST with its length, 3 for "q=1". The referer set
         // here is used in place of the rule's, and its CR LF is dropped, so the rest stays on the
         // Referer line and starts no header of its own.
         t.p_FormSendText = "q=1";
         t.p_Referer = "http://r/\r\nX-Evil: 1";
       },
       "http://u:p@" + host + "/f",
       "POST /f HTTP/1.0\r\nHost: " + host +
           "\r\nUser-Agent: UA\r\nAccept-Language: ja,en-us\r\nReferer: http://r/X-Evil: 1\r\n"
           "Authorization: Basic dTpw\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: 3\r\n\r\nq=1"},
      {"head only, HTTP/1.1, custom slots with an empty one switched on",
       [&pref](SoceGetThread& t) {
         // Asks for the head only, which makes the method HEAD. HTTP/1.1 adds "Connection: Close".
         // Of the three slots that are on, 4 is empty and adds no line, and the default
         // Accept-Language and Referer are not sent.
         t.p_HeaderCheck = true;
         pref.HTTP11Connection = 1;
         pref.CustomHeaderCheck = 1;
         pref.CustomHeaderUse = {1, 0, 1, 0, 1, 0, 0, 0};
         pref.CustomHeader[2] = "X-Two: 2";
         pref.CustomHeader[4] = "";
       },
       server.Url("/h"),
       "HEAD /h HTTP/1.1\r\nHost: " + host +
           "\r\nConnection: Close\r\nUser-Agent: UA\r\n"
           "X-Two: 2\r\n\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.Add(Script::Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi"));
    auto t = w.Thread(c.url, "echo.usc", 2);
    c.set(*t);
    t->Start();
    ASSERT_TRUE(server.WaitForRequest(n));
    EXPECT_EQ(server.Request(n), c.request);
    // Waits until the socket is free again, so the next case also gets socket 0 and the same check
    // holds for it.
    ASSERT_TRUE(test::RunUntil([&] { return !w.sockets[0]->p_ActiveCheck; }));
    ++n;
  }
}

TEST_F(PageSourceFetch, ThroughAProxyWithTheDrawnLinesPort) {
  EchoScript();
  ScriptedHttpServer proxy;
  proxy.Add(Script::Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi"));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string dir = folder.path().toStdString();
  std::filesystem::create_directories(dir + "/pref");
  // The proxy list is read from pref/ProxyList in the application folder, one host:port on each
  // line. With a single line the draw can only give this server, so its port proves that the line
  // was used.
  std::ofstream(dir + "/pref/ProxyList") << "127.0.0.1:" << proxy.Port() << "\n";
  prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem(dir));
  myglobal::Pref.ProxyCheck = 1;
  myglobal::Pref.Proxy = "ランダム";
  Fetch("http://origin.example/p");
  // Put back before the checks, because a failing assert would leave the test and the folder would
  // stay set for later ones.
  prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem());
  ASSERT_EQ(proxy.Connections(), 1);
  // The request line is 36 characters, its line end 2 and "Host" 4, which makes the 42 compared
  // here.
  EXPECT_EQ(proxy.Request(0).substr(0, 42), "GET http://origin.example/p HTTP/1.0\r\nHost");
  EXPECT_EQ(w.fields[0], "http://file/" + std::to_string(38 + 2));
}

TEST_F(PageSourceFetch, HowThePageIsGathered) {
  EchoScript();
  const std::string head10 = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n";  // 39 bytes
  // One way an answer can arrive, the source length the stage must print, and the error codes the
  // window must have seen.
  struct Case {
    std::string name;
    Script script;
    std::string page;  // what reached the stage: its length, as the stage prints it
    std::vector<int> codes;
  };
  // The offsets include the head: 39 + 4 cuts after four bytes of the page, 3 cuts inside the
  // status line, and 21 cuts two bytes after the 19-byte head. In the "100 Continue" case the
  // interim head is not counted, so the length is 49 as in the first case.
  const Case cases[] = {
      {"length 10 sent as 4 then 6",
       {.replies = {Reply::Chunks(head10 + "abcdefghij", {39 + 4}, 60)}, .end = End::KeepOpen},
       std::to_string(39 + 10),
       {}},
      {"a three-byte first read",
       {.replies = {Reply::Chunks(head10 + "abcdefghij", {3}, 60)}, .end = End::KeepOpen},
       std::to_string(39 + 10),
       {}},
      {"no length, ended by the close",
       {.replies = {Reply::Chunks("HTTP/1.0 200 OK\r\n\r\nabcdef", {21}, 40)}},
       std::to_string(19 + 6),
       {}},
      {"a close before the announced end fails, and what came still runs",
       {.replies = {Reply::Of(head10 + "abcd")}},
       std::to_string(39 + 4),
       {17}},
      {"100 Continue first",
       {.replies = {Reply::Of("HTTP/1.1 100 Continue\r\n\r\n" + head10 + "abcdefghij")}},
       std::to_string(39 + 10),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer server;
    server.Add(c.script);
    // The window lives through all cases, so its codes and count must start empty; a left-over 17
    // could end the next wait too soon.
    w.codes.clear();
    w.selects = 0;
    Fetch(server.Url("/p"));
    EXPECT_EQ(w.fields[0], "http://file/" + c.page);
    EXPECT_EQ(w.codes, c.codes);
    EXPECT_EQ(w.selects, 1);
  }
}

TEST_F(PageSourceFetch, RetryAfter401OnACleanConnection) {
  EchoScript();
  ScriptedHttpServer server;
  // The 401 carries three bytes of its own. If they stayed in the buffer, the length printed at
  // the end would be larger than 40.
  server.Add(Script::Answer("HTTP/1.0 401 No\r\nContent-Length: 3\r\n\r\nno!", End::KeepOpen));
  server.Add(Script::Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"));
  myglobal::Pref.AuthorizationCheck = 1;
  // An entry is an address, a user and a password, parted by tabs. The address has no port and
  // still applies to the server's URL, which begins with it.
  myglobal::Pref.AuthorizationList = {"http://127.0.0.1\tid\tpw"};
  Fetch(server.Url("/p"));
  ASSERT_EQ(server.Connections(), 2);
  // The credentials are known from the start but are not sent until the server has asked for them.
  EXPECT_EQ(server.Request(0).find("Authorization"), std::string::npos);
  EXPECT_NE(server.Request(1).find("Authorization: Basic aWQ6cHc=\r\n"), std::string::npos);
  EXPECT_EQ(w.fields[0], "http://file/" + std::to_string(38 + 2));
}

TEST_F(PageSourceFetch, ASilentServerTimesOut) {
  // The stage prints nothing, so the timeout leads to an empty result and the item has to be given
  // up.
  EchoScript("Print \"\"\n");
  myglobal::Pref.TimeOut = 1;
  ScriptedHttpServer server;
  server.Add({.replies = {}, .end = End::KeepOpen});
  const auto start = std::chrono::steady_clock::now();
  Fetch(server.Url("/p"), 4000);
  // Tighter than the 4000 ms that Fetch waits, so a timeout that works but comes late fails as
  // well.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
  EXPECT_EQ(w.codes, std::vector<int>{11});
  EXPECT_EQ(w.currentURL, "");  // an empty result clears the waiting item
  EXPECT_EQ(w.selects, 1);
}

// Two ends that give no address to go on with: a stage that asks for another page without naming
// one, and a redirect to a scheme this fetch does not follow. Each must clear the item, let the
// queue go on once and leave a line in the error log.
TEST_F(PageSourceFetch, EndsThatWouldHaveStalledTheQueue) {
  struct Case {
    std::string name, stage, answer;
  };
  const Case cases[] = {
      {"a further page without an address", "S_SourceGetCheck = True\nS_SplitNo = 2\n",
       "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi"},
      {"a redirect to ftp", "Print \"http://never/\"\n",
       "HTTP/1.0 302 Moved\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EchoScript(c.stage);
    // The log is global and both cases look for the same text, so without this the first case's
    // line would satisfy the second.
    myglobal::g_ErrorLog.clear();
    // The case before has cleared the item, and without one the window's key would be empty.
    w.currentURL = "http://item/";
    w.selects = 0;
    ScriptedHttpServer server;
    server.Add(Script::Answer(c.answer));
    Fetch(server.Url("/p"));
    EXPECT_EQ(w.currentURL, "");
    EXPECT_EQ(w.selects, 1);
    EXPECT_TRUE(w.added.empty());
    EXPECT_NE(myglobal::g_ErrorLog.find("URL Translation Error - "), std::string::npos);
  }
}

TEST_F(PageSourceFetch, ALateEmptyResultLeavesTheQueueAlone) {
  EchoScript("Print \"\"\n");
  // The first round stops the queue; the second gives the fetch key "6" while the window is at
  // "7". In both, the empty result belongs to nobody and must not clear the item.
  for (int k = 0; k < 2; ++k) {
    ScriptedHttpServer server;
    server.Add(Script::Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi"));
    w.selects = 0;
    w.currentURL = "http://item/";
    auto t = w.Thread(server.Url("/p"), "echo.usc", 2);
    if (k == 0)
      w.running = false;  // the user stopped the queue meanwhile
    else
      t->p_ItemKey = "6";  // the queue moved on to another item
    t->Start();
    // Fetch cannot be used here, because it waits for a change that must not come. The test waits
    // for the server and the socket to finish and then 30 ms more before it checks that nothing
    // happened.
    ASSERT_TRUE(server.WaitForDone(0));
    test::RunUntil([&] { return !w.sockets[0]->p_ActiveCheck; });
    test::RunFor(30);
    EXPECT_EQ(w.currentURL, "http://item/");
    EXPECT_EQ(w.selects, 0);
    w.running = true;
  }
}

// The printed lines are parted by Chr(13). The first rewrites the waiting item and the others
// become new ones. File names are matched by line, so U2 gets N2 and U3, without a name, an empty
// one; referer, cookie and comment go to all.
TEST_F(PageSourceFetch, ResultLinesRewriteTheItemAndAddTheRest) {
  EchoScript(
      "S_DownloadFileName = \"../N1\" + Chr(13) + \"N2\"\nS_Referer = \"R\"\nS_Cookie = \"C\"\n"
      "S_Comment = \"M\"\nPrint \"U1\" + Chr(13) + \"U2\" + Chr(13) + \"U3\"\n");
  ScriptedHttpServer server;
  server.Add(
      Script::Answer("HTTP/1.0 200 OK\r\nSet-Cookie: s=1; path=/\r\nContent-Length: 2\r\n\r\nhi"));
  Fetch(server.Url("/p"));
  EXPECT_EQ(w.currentURL, "U1");
  EXPECT_EQ(w.fields[0], "U1");
  EXPECT_EQ(w.fields[20].find('/'), std::string::npos);  // one safe component
  EXPECT_EQ(w.fields[7] + w.fields[15] + w.fields[24], "RCM");
  EXPECT_EQ(w.added, (Lines{"U2|R|N2|C|M", "U3|R||C|M"}));
  ASSERT_EQ(w.jar.size(), 1u);  // the page's cookie went into the jar before the stage ran
  EXPECT_EQ(w.title, "◆Downloader◆");
}

// Ten fetches take the window's sockets, and the eleventh must wait and not fail. The first ten
// answers are held back for 300 ms, so the sockets stay busy while the count is checked.
TEST_F(PageSourceFetch, AnEleventhFetchWaitsForAFreeSocket) {
  EchoScript();
  ScriptedHttpServer server;
  for (int k = 0; k < 11; ++k)
    server.Add({.replies = {Reply{.writes = {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi"},
                                  .firstDelayMs = k < 10 ? 300 : 0}}});
  // Keeps hold of the threads so that the eleventh can be examined after it has run.
  std::vector<std::shared_ptr<SoceGetThread>> threads;
  for (int k = 0; k < 11; ++k) {
    threads.push_back(w.Thread(server.Url("/p" + std::to_string(k)), "echo.usc", 2));
    threads.back()->Start();
  }
  ASSERT_TRUE(server.WaitForConnections(10));
  // Must stay well below the 300 ms delay. If the first answers were already sent, a socket would
  // be free and an eleventh connection would be right.
  test::RunFor(100);
  EXPECT_EQ(server.Connections(), 10);
  ASSERT_TRUE(server.WaitForConnections(11, 30000));
  EXPECT_NE(threads[10]->p_HTTPSocket, nullptr);  // the first socket set free
  // Each ended fetch either tells the queue to go on or adds an item, so the sum reaches 11 once
  // all have ended.
  ASSERT_TRUE(test::RunUntil([&] { return w.added.size() + w.selects >= 11; }));
}

TEST(DebugText, SecretsAreMasked) {
  // Credentials vanish from the URL altogether, while header values are replaced by eight
  // asterisks whatever their length. Header names are found in any letter case and kept as
  // written, and lines such as Host stay as they are.
  EXPECT_EQ(DebugText::MaskSecrets("GET http://u:p@h/ HTTP/1.0\r\nauthorization: Basic abc\r\n"
                                   "Cookie: a=1\r\nSet-Cookie: b=2\r\nHost: h\r\n\r\n"),
            "GET http://h/ HTTP/1.0\r\nauthorization: ********\r\nCookie: ********\r\n"
            "Set-Cookie: ********\r\nHost: h\r\n\r\n");
  // A bare CR ends no header line: what follows it is still the value, and goes too.
  EXPECT_EQ(DebugText::MaskSecrets("HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc\rdef\r\nX: y\n"),
            "HTTP/1.1 200 OK\r\nSet-Cookie: ********\r\nX: y\n");
}

}  // namespace
