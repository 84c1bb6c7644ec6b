// URL translation on the road through a real headless window: a script's first stage asks
// for a gallery page, its second stage reads the page (in Shift_JIS) and names two files,
// which the queue then downloads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/myglobal.h"
#include "platform/text/Converter.h"
#include "prefs/PreferenceFolder.h"
#include "support/FileBytes.h"
#include "support/NginxFixture.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "windows/log/LogWindow.h"

namespace {

using test::ReadAll;
using test::WriteAll;

// Stage 1 claims gallery pages and asks for them; stage 2 takes every link of the page with
// its caption as the file name.
const char* kStage1 =
    "If InStr(S_OriginalURL, \"/gallery/\") > 0 Then\n"
    "  S_ScriptCheck = True\n"
    "  S_SourceGetCheck = True\n"
    "  S_SplitNo = 2\n"
    "  Print S_OriginalURL\n"
    "End If\n";
const char* kStage2 =
    "Dim page As String = MS_ConvertEncoding(S_Source, \"ShiftJIS\")\n"
    "Dim q As String = Chr(34)\n"
    "Dim urls As String\n"
    "Dim names As String\n"
    "Dim n As Integer = MS_CountFieldsB(page, \"href=\" + q)\n"
    "For i As Integer = 2 To n\n"
    "  Dim part As String = MS_NthFieldB(page, \"href=\" + q, i)\n"
    "  If i > 2 Then\n"
    "    urls = urls + Chr(13)\n"
    "    names = names + Chr(13)\n"
    "  End If\n"
    "  urls = urls + MS_ConvertURLPath(S_SourceURL, MS_NthFieldB(part, q, 1))\n"
    "  names = names + MS_NthFieldB(MS_NthFieldB(part, \">\", 2), \"<\", 1) + \".bin\"\n"
    "Next\n"
    "S_DownloadFileName = names\n"
    "Print urls\n";

class TranslationRoad : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_TRUE(folder_.isValid());
    prefa& p = myglobal::Pref;
    p.DLFolder = folder_.path().toStdString();
    p.TimeOut = 30;  // only a hang; a case about the time-out sets its own
    p.HTTP11Connection = 1;
    p.ErrorLogCheck = 1;
    p.URLTranslation = 1;
    p.URLTranslationTiming = 1;
    std::vector<std::string> row{"gallery.usc", kStage1, kStage2};
    row.resize(11);
    p.ScriptURLTranslation = {row};
    window_ = Open();
    ASSERT_TRUE(window_);
  }
  // A gallery page in Shift_JIS, padded to `size` bytes, linking ../files/f1.bin and f2.bin.
  static std::string Gallery(size_t size = 0) {
    std::string utf8 =
        "<html><head><meta charset=\"Shift_JIS\"></head><body>画像一覧 "
        "<a href=\"../files/f1.bin\">一枚目</a> <a href=\"../files/f2.bin\">二枚目</a>";
    std::string page = pf::ConvertEncoding(utf8, pf::Encodings::UTF8, pf::Encodings::ShiftJIS);
    if (page.size() + 20 < size) page += "<!--" + std::string(size - page.size() - 20, 'x') + "-->";
    return page + "</body></html>\n";
  }
  bool Idle(int timeoutMs = 20000) {
    return test::RunUntil(
        [&] {
          return !window_->MP_QueueRunning() && window_->EditField1->Text().empty() &&
                 window_->PushButton1->Caption() == "ダウンロード";
        },
        timeoutMs);
  }
  std::string File(const std::string& name) const {
    return ReadAll(folder_.path().toStdString() + "/" + name);
  }

  QTemporaryDir folder_;
  pf::Ref<DownloadWindow> window_;
};

TEST_F(TranslationRoad, TwoStagesQueueTheFilesAPageNames) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  QDir().mkpath(QString::fromStdString(nginx.DocRoot() + "/gallery"));
  QDir().mkpath(QString::fromStdString(nginx.DocRoot() + "/files"));
  ASSERT_TRUE(WriteAll(nginx.DocRoot() + "/gallery/index.html", Gallery()));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/files/f1.bin", 70000, 11));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/files/f2.bin", 3000, 12));

  window_->MP_ReadDownloadList(nginx.Url("/gallery/index.html"), "", false);
  window_->MP_StartPush();
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(File("一枚目.bin") == test::RandomBytes(0, 70000, 11));
  EXPECT_TRUE(File("二枚目.bin") == test::RandomBytes(0, 3000, 12));
  EXPECT_EQ(myglobal::g_ErrorLog, "");
}

// In debug mode a page fetch writes its blocks into the log's free text, each block followed
// by an empty line.
TEST_F(TranslationRoad, DebugBlocksOfAPageFetchEndWithAnEmptyLine) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  QDir().mkpath(QString::fromStdString(nginx.DocRoot() + "/gallery"));
  ASSERT_TRUE(WriteAll(nginx.DocRoot() + "/gallery/index.html", "<html></html>"));
  std::vector<std::string> row{"gallery.usc", std::string("S_DebugHTTPLog = True\n") + kStage1,
                               kStage2};
  row.resize(11);
  myglobal::Pref.ScriptURLTranslation = {row};
  myglobal::Pref.Debug = 1;
  myglobal::CL = "\r";  // as the application sets it
  LogWindow::Install();
  auto log = LogWindowBase::Shared().As<LogWindow>();
  ASSERT_TRUE(log);
  window_->MP_ReadDownloadList(nginx.Url("/gallery/index.html"), "", false);
  window_->MP_StartPush();
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(test::RunUntil(
      [&] { return log->ContextTextArea1->Text().find("---DisConnected") != std::string::npos; }));
  test::RunFor(50);
  std::string text = log->ContextTextArea1->Text();
  for (char& c : text)
    if (c == '\r') c = '\n';
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  lines.push_back(text.substr(at));
  int headers = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("---", 0) != 0) continue;
    ++headers;
    if (i > 0) {
      EXPECT_EQ(lines[i - 1], "") << "before " << lines[i];
    }
  }
  EXPECT_GE(headers, 4);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "");  // after the last block, before the final line end
  log->Close();
}

// Eleven page fetches of one window: ten take the sockets, the eleventh waits in line for
// the first one set free; closing the window resets the running ones.
TEST_F(TranslationRoad, AnEleventhFetchWaitsInLine) {
  test::ScriptedHttpServer server;
  const std::string answer = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi";
  server.Add({.replies = {test::Reply{.writes = {answer}, .firstDelayMs = 100}}});
  for (int k = 1; k < 10; ++k) server.Add({.replies = {}, .end = test::End::KeepOpen});
  server.Add(test::Script::Answer(answer));
  for (int k = 0; k < 11; ++k)
    window_->MP_SourceGetThread(server.Url("/p" + std::to_string(k)), 2, "gallery.usc",
                                "http://orig/", "", false, "", "");
  ASSERT_TRUE(server.WaitForConnections(10));
  ASSERT_TRUE(server.WaitForConnections(11, 30000));  // after the first answer
  EXPECT_EQ(window_->p_SourcePool.Waiting(), 0);
  window_->Close();
  ASSERT_TRUE(test::RunUntil([&] {
    for (int k = 1; k < 10; ++k)
      if (!server.ClientClosed(k)) return false;
    return true;
  }));
}

// What a page fetch queued is on disk once it is queued: killed then, the next start finds the
// page's files once, and an item rewritten at its start as its result, not as the page. At
// intake (the files join the queue) and at the start (the first rewrites the item).
TEST_F(TranslationRoad, APagesItemsOutliveAKillOnceQueued) {
  myglobal::Pref.SDLwindowListSave = 1;
  const pf::FolderItem prefs = prefs::PreferenceFolder::Ensure();
  ASSERT_TRUE(prefs);
  // The list and its journal as a kill leaves them, under a number nobody holds.
  const auto killCopy = [&](int number) {
    static int copies = 0;
    const int to = number + 3000 + ++copies;
    const auto path = [&](int n, const char* suffix) {
      return prefs.Child("SDLlist_" + std::to_string(n) + suffix).NativePath();
    };
    EXPECT_EQ(link(path(number, "").c_str(), path(to, "").c_str()), 0);
    if (std::ifstream in(path(number, ".ended"), std::ios::binary); in)
      std::ofstream(path(to, ".ended"), std::ios::binary) << in.rdbuf();
    return to;
  };
  for (const int timing : {0, 1}) {
    SCOPED_TRACE(timing == 0 ? "at intake" : "at the start");
    myglobal::Pref.URLTranslationTiming = timing;
    test::ScriptedHttpServer server;
    const std::string page = Gallery();
    server.Add(
        test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: "
                             "close\r\nContent-Length: " +
                             std::to_string(page.size()) + "\r\n\r\n" + page));
    // The files wait: the item started stays running through the kill.
    std::atomic<bool> release = false;
    server.SetFallback({.replies = {test::Reply{.writes = {"HTTP/1.1 404 Not Found\r\n\r\n"},
                                                .until = [&] { return release.load(); }}}});
    const std::string gallery = server.Url("/gallery/index.html");
    const std::string f1 = server.Url("/files/f1.bin"), f2 = server.Url("/files/f2.bin");
    auto w = Open();
    const int own = w->p_SDLwindowCount;
    std::string current = f1;
    if (timing == 0) {
      current = "http://127.0.0.1:9/first";
      w->MP_ReadDownloadList(current, "", false);
      w->MP_ReadDownloadList(gallery, "", false);
    } else {
      w->MP_ReadDownloadList(gallery, "", false);
      w->MP_StartPush();
    }
    ASSERT_TRUE(test::RunUntil([&] {
      const int rows = w->ListBox1->ListCount();
      return rows > 0 && w->ListBox1->Cell(rows - 1, 0) == f2;
    }));
    auto next = Open();
    next->MP_ListRead(std::to_string(killCopy(own)));
    EXPECT_EQ(next->EditField1->Text(), current);
    std::vector<std::string> rows;
    for (int r = 0; r < next->ListBox1->ListCount(); ++r)
      rows.push_back(next->ListBox1->Cell(r, 0));
    const std::vector<std::string> queued =
        timing == 0 ? std::vector<std::string>{f1, f2} : std::vector<std::string>{f2};
    EXPECT_EQ(rows, queued);
    release = true;
    if (w->MP_QueueRunning()) w->MP_StartPush();  // stop
    next->Close();
    w->Close();
  }
}

// Not a check: the time from the press to the first file's request, against the page's own
// transfer, for a page of 1 MB (the fetch delivers its first 100 KB).
TEST_F(TranslationRoad, TimeFromPressToTheFirstFile) {
  test::ScriptedHttpServer server;
  const std::string page = Gallery(1 << 20);
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                           std::to_string(page.size()) + "\r\n\r\n";
  const std::string file = test::RandomBytes(0, 2000, 13);
  const std::string fileAnswer =
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(file.size()) + "\r\n\r\n" + file;
  server.Add(test::Script::Answer(head + page));  // the page, alone, for its own time
  server.Add(test::Script::Answer(head + page));  // the page of the translation
  for (int k = 0; k < 8; ++k) server.Add(test::Script::Answer(fileAnswer));

  using Clock = std::chrono::steady_clock;
  {
    InfoDownloadSocket plain;
    bool done = false;
    plain.p_ContentsCheck = true;
    plain.Soce = [&](InfoDownloadSocket&, const std::string&) { done = true; };
    const auto t0 = Clock::now();
    plain.MP_DownloadStart(server.Url("/gallery/index.html"), {}, "", 0, "");
    ASSERT_TRUE(test::RunUntil([&] { return done; }));
    const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::printf("page fetch alone: %.1f ms\n", ms);
    RecordProperty("page_ms", std::to_string(ms));
  }
  ASSERT_TRUE(server.WaitForDone(0));
  window_->MP_ReadDownloadList(server.Url("/gallery/index.html"), "", false);
  const auto t0 = Clock::now();
  window_->MP_StartPush();
  ASSERT_TRUE(server.WaitForRequest(2, 10000));
  const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  std::printf("press to the first file's request: %.1f ms\n", ms);
  RecordProperty("press_to_file_ms", std::to_string(ms));
  ASSERT_TRUE(Idle());
}

}  // namespace
