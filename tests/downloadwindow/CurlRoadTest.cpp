// The queue through the curl back end: a headless window with its "cURL" box ticked fetches
// over one curl, or five for a split item, against loopback nginx, and writes its history.
#include <gtest/gtest.h>

#include <QFile>
#include <string>
#include <vector>

#include <QDir>
#include <QUrl>
#include <fstream>
#include <functional>

#include "WindowFixture.h"
#include "app/LogModule.h"
#include "app/QuorviApiSocket.h"
#include "app/myglobal.h"
#include "downloadwindow/ItemStore.h"
#include "platform/text/Base64.h"
#include "support/FileBytes.h"
#include "support/LoopbackProxy.h"
#include "support/NginxFixture.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/StandInCurl.h"
#include "transfer/curlShell.h"

namespace {

using test::ReadAll;

class CurlRoad : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_TRUE(folder_.isValid());
    prefa& p = myglobal::Pref;
    p.DLFolder = folder_.path().toStdString();
    p.Retry = 1;
    p.ReTryTimerTicks = 20;
    p.TimeOut = 30;  // only a hang; a case about the time-out sets its own
    p.BunkatsuMaeCheck = 1;
    p.HTTP11Connection = 1;
    p.Log_kiroku = 1;
    p.ErrorLogCheck = 1;
    p.bunkatuDL = 1;
    window_ = Open();
    ASSERT_TRUE(window_);
    window_->CheckBox2->SetValue(true);  // "cURL"
  }

  bool Run(const std::vector<std::string>& urls, int timeoutMs = 30000) {
    std::string batch;
    for (const std::string& u : urls) batch += u + "\r";
    window_->MP_ReadDownloadList(batch, "", false);
    window_->MP_StartPush();
    return test::RunUntil(
        [&] {
          return !window_->MP_QueueRunning() && window_->EditField1->Text().empty() &&
                 window_->PushButton1->Caption() == "ダウンロード";
        },
        timeoutMs);
  }

  static std::vector<std::string> Results() { return HistoryResults(); }
  std::string File(const std::string& name) const {
    return ReadAll(folder_.path().toStdString() + "/" + name);
  }

  QTemporaryDir folder_;
  pf::Ref<DownloadWindow> window_;
};

TEST_F(CurlRoad, SingleSplitRedirectAndMissingItemsEndInTheHistory) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture::Options o;
  o.extraServerConfig = "location = /moved { return 302 /ok.txt; }\n";
  test::NginxFixture nginx(o);
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/ok.txt", 5000, 1));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/big.bin", 700001, 2));

  ASSERT_TRUE(Run({nginx.Url("/ok.txt"), nginx.Url("/missing"), nginx.Url("/big.bin")}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK", "Error 404 Not Found", "OK 分割DL"}));
  EXPECT_TRUE(File("ok.txt") == test::RandomBytes(0, 5000, 1));
  EXPECT_TRUE(File("big.bin") == test::RandomBytes(0, 700001, 2));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_.path().toStdString() + "/~big.bin")));
  // The segments went through curl with their ranges, the last one open-ended.
  const std::vector<std::string>& last = window_->SpeedcurlShell(4).LastCommand().argv;
  ASSERT_GT(last.size(), 3u);
  EXPECT_EQ(last[2], "-r");
  EXPECT_EQ(last[3].back(), '-');
  EXPECT_EQ(window_->curlShell1->GetURL, "");  // every shell idle again
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(window_->SpeedcurlShell(k).IsRunning());

  // A redirect is followed to the file of the target.
  QFile::remove(QString::fromStdString(folder_.path().toStdString() + "/ok.txt"));
  ASSERT_TRUE(Run({nginx.Url("/moved")}));
  EXPECT_EQ(Results().back(), "OK");
  EXPECT_TRUE(File("ok.txt") == test::RandomBytes(0, 5000, 1));
}

// A small file costs its probe alone on both back ends: the probe's answer carried it whole,
// and the transfer saved it under the name rules (a taken name numbered) without asking again.
TEST_F(CurlRoad, ASmallFileCostsTheProbeAloneOnBothBackEnds) {
  myglobal::Pref.SameFileName = 3;  // a taken name is numbered
  const std::string body = test::RandomBytes(0, 5000, 21);
  for (const bool curl : {false, true}) {
    SCOPED_TRACE(curl ? "curl" : "sockets");
    window_->CheckBox2->SetValue(curl);
    test::ScriptedHttpServer server;
    server.SetFallback(test::Script::Answer(
        "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + body));
    const std::string name = curl ? "c" : "s";
    for (const std::string& saved : {name + ".bin", name + "1.bin"}) {
      const int before = server.Connections();
      ASSERT_TRUE(Run({server.Url("/" + name + ".bin")}));
      EXPECT_EQ(Results().back(), "OK");
      EXPECT_TRUE(File(saved) == body) << saved;
      ASSERT_EQ(server.Connections(), before + 1);
      const std::string request = server.Request(before);
      EXPECT_EQ(request.find("GET "), 0u);
      EXPECT_EQ(request.find("GET ", 1), std::string::npos) << request;
    }
  }
}

// Every road a secret takes into a request, through the sockets and through curl: no secret
// in any argument vector curl was started with (another user can read those), no user info in
// any Referer a server received, and every file complete with its OK line.
TEST_F(CurlRoad, SecretsStayOffCurlsLineAndOutOfReferers) {
  // A curl that writes down its arguments and standard input, then runs the real one.
  QTemporaryDir bin;
  const std::string record = bin.path().toStdString();
  struct Restore {
    ~Restore() { curlShell::Program() = "curl"; }
  } restore;
  curlShell::Program() = test::WriteStandInCurl(record, "exec /usr/bin/curl \"$@\"");

  // Each path answers with its own bytes, too many for the probe to carry (so that curl
  // fetches them) and too few to split; /f/srv.bin sets a cookie of the server's.
  const auto bytes = [](const std::string& path) {
    return test::RandomBytes(0, 70000 + path.size(), std::hash<std::string>{}(path));
  };
  test::ScriptedHttpServer server;
  server.SetResponder([&](const std::string& head) {
    const std::size_t sp = head.find(' ');
    std::string path = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
    path = QUrl::fromPercentEncoding(QByteArray::fromStdString(path)).toStdString();
    const std::string body = bytes(path);
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\n" + (path == "/f/srv.bin" ? "Set-Cookie: srv=Sec-server\r\n" : "") +
                         "\r\n";
    if (head.rfind("HEAD ", 0) != 0) answer += body;
    return test::Script::Answer(answer);
  });
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  test::LoopbackProxy proxy;
  ASSERT_TRUE(proxy.Ok());

  prefa& p = myglobal::Pref;
  p.bunkatuDL = 0;
  p.RefererCheck = 0;
  p.Referer = "Server";
  p.CustomHeaderCheck = 1;
  p.CustomHeaderUse = {1, 1, 0, 1, 0, 0, 0, 1};
  p.CustomHeader[7] = "X-Api-Key: Sec-key\r\nX-Token: Bearer Sec-token";

  const struct Route {
    const char* name;
    std::string url;
    int field;  // an item field, 0 none
    std::string value;
    std::string path;  // what the server is asked for
  } routes[] = {
      {"user info, @ in the path", "http://dave:Sec-dave@" + host + "/f/a@b.bin", 0, "",
       "/f/a@b.bin"},
      {"user info, @ in the password", "http://bob:Sec@bob@" + host + "/f/two.bin", 0, "",
       "/f/two.bin"},
      {"item ID and password", "http://" + host + "/f/item.bin", 9,
       std::string("carl\x02Sec-item\x02") + "1", "/f/item.bin"},
      {"item cookie", "http://" + host + "/f/ck.bin", 15, "ck=Sec-cookie", "/f/ck.bin"},
      {"server cookie", "http://" + host + "/f/srv.bin", 0, "", "/f/srv.bin"},
      {"form body", "http://" + host + "/f/form.cgi", 23, "user=u&pass=Sec-form", "/f/form.cgi"},
      {"user info through a proxy", "http://fay:Sec-fay@" + host + "/f/px.bin", 10,
       "127.0.0.1:" + std::to_string(proxy.Port()), "/f/px.bin"},
  };
  const std::vector<std::string> secrets = {"Sec-dave",   "Sec@bob",  "Sec-item", "Sec-cookie",
                                            "Sec-server", "Sec-form", "Sec-key",  "Sec-token",
                                            "Sec-api",    "Sec-fay"};

  for (const bool curl : {false, true}) {
    SCOPED_TRACE(curl ? "curl" : "sockets");
    QTemporaryDir into;
    p.DLFolder = into.path().toStdString();
    window_->CheckBox2->SetValue(curl);
    std::string batch;
    for (const Route& r : routes) batch += r.url + "\r";
    window_->MP_ReadDownloadList(batch, "", false);
    // The first item is the current one, the others wait in the list.
    std::vector<std::string> keys = {window_->p_StageIndex};
    for (int row = 0; row < window_->ListBox1->ListCount(); ++row)
      keys.push_back(window_->ListBox1->Cell(row, 1));
    ASSERT_EQ(keys.size(), std::size(routes));
    for (std::size_t k = 0; k < std::size(routes); ++k)
      if (routes[k].field)
        window_->p_ListInfo->Value(ItemStore::Key(keys[k], routes[k].field), routes[k].value);
    // The local API's referer, with a password in it.
    QuorviApiSocket().MP_API("$URL http://eve:Sec-api@" + host + "/f/api.bin $REFERER http://" +
                             "ref:Sec-api@" + host + "/page/");
    const std::size_t before = Results().size();
    const int firstConnection = server.Connections();
    const int proxied = proxy.Connections();
    window_->MP_StartPush();
    ASSERT_TRUE(test::RunUntil(
        [&] {
          return !window_->MP_QueueRunning() && window_->EditField1->Text().empty() &&
                 window_->PushButton1->Caption() == "ダウンロード";
        },
        30000));

    const std::vector<std::string> results = Results();
    EXPECT_EQ(std::vector<std::string>(results.begin() + before, results.end()),
              std::vector<std::string>(std::size(routes) + 1, "OK"));
    for (const Route& r : routes) {
      const std::string name = r.path.substr(r.path.rfind('/') + 1);
      EXPECT_TRUE(ReadAll(into.path().toStdString() + "/" + name) == bytes(r.path)) << r.name;
    }
    EXPECT_TRUE(ReadAll(into.path().toStdString() + "/api.bin") == bytes("/f/api.bin"));

    bool dave = false, bob = false, api = false, form = false;
    for (int c = firstConnection; c < server.Connections(); ++c) {
      const std::string request = server.Request(c);
      std::size_t at = request.find("\r\nReferer: ");
      if (at != std::string::npos) {
        const std::string referer = request.substr(at + 11, request.find("\r\n", at + 2) - at - 11);
        EXPECT_EQ(referer.find('@'), std::string::npos) << referer;
        if (referer == "http://" + host + "/page/") api = true;
      }
      // Each URL's user info reaches its own host whole, for the path written after it.
      if (request.find(" /f/a@b.bin ") != std::string::npos ||
          request.find(" /f/a%40b.bin ") != std::string::npos)
        dave = dave || request.find("Authorization: Basic " +
                                    pf::EncodeBase64MBS("dave:Sec-dave")) != std::string::npos;
      if (request.find(" /f/two.bin ") != std::string::npos)
        bob = bob || request.find("Authorization: Basic " + pf::EncodeBase64MBS("bob:Sec@bob")) !=
                         std::string::npos;
      form = form || (request.rfind("POST /f/form.cgi ", 0) == 0 &&
                      request.find("\r\n\r\nuser=u&pass=Sec-form") != std::string::npos);
    }
    EXPECT_TRUE(dave && bob && api && form) << dave << bob << api << form;
    ASSERT_GT(proxy.Connections(), proxied);
    EXPECT_NE(proxy.RequestLine(proxied).find(" http://" + host + "/f/px.bin "), std::string::npos);
  }

  const std::string args = ReadAll(record + "/args");
  ASSERT_FALSE(args.empty());
  for (const std::string& secret : secrets)
    EXPECT_EQ(args.find(secret), std::string::npos) << secret;
  EXPECT_EQ(args.find("127.0.0.1"), std::string::npos);  // no address either
  // They went on curl's standard input instead.
  const std::string input = ReadAll(record + "/stdin");
  for (const std::string& secret : secrets)
    EXPECT_NE(input.find(secret), std::string::npos) << secret;
  EXPECT_EQ(input.find("ref:"), std::string::npos);
}

// A refused login, on both back ends: the error log and the history name the URL without the
// password of its user info.
TEST_F(CurlRoad, ARefusedLoginLogsItsUrlWithoutThePassword) {
  test::ScriptedHttpServer server;
  server.SetFallback(
      test::Script::Answer("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                           "Content-Length: 0\r\n\r\n"));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  for (const bool curl : {false, true}) {
    SCOPED_TRACE(curl ? "curl" : "sockets");
    window_->CheckBox2->SetValue(curl);
    myglobal::g_ErrorLog.clear();
    ASSERT_TRUE(Run({"http://quser:Sec-wrong@" + host + "/secret/s.bin"}));
    EXPECT_NE(myglobal::g_ErrorLog.find("Download Error - http://" + host +
                                        "/secret/s.bin    BASIC認証エラー"),
              std::string::npos)
        << myglobal::g_ErrorLog;
    EXPECT_EQ(myglobal::g_ErrorLog.find("Sec-wrong"), std::string::npos);
    EXPECT_EQ(Results().back(), "Error BASIC認証エラー");
  }
  const pf::FolderItem logs = LogModule::MP_HistoryFolder(false);
  ASSERT_FALSE(logs.IsNil());
  EXPECT_EQ(ReadAll(logs.Child("backuplog.txt").NativePath()).find("Sec-wrong"), std::string::npos);
}

}  // namespace
