// Content-coded answers through both back ends, single and split: a window fetches each case
// over the sockets and again with its "cURL" box ticked, and both keep a file sent in its own
// coding as it is, decode a page coded on its way (every gzip member of it), refuse bytes that
// are not what their coding says, and never resume coded bytes.
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/myglobal.h"
#include "support/Deflated.h"
#include "support/FileBytes.h"
#include "support/RandomData.h"
#include "support/RangedAnswer.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "transfer/PartialMark.h"

namespace {

using test::ReadAll;

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const QString& n :
       QDir(QString::fromStdString(folder))
           .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    names.push_back(n.toStdString());
  return names;
}

// Random bytes as a compressed file holds them: they pack no further.
std::string Noise(std::size_t size, std::uint64_t seed) {
  return test::RandomBytes(0, size, seed);
}

// A text that packs well, large enough to be split were it sent plain.
std::string Text(std::size_t size) {
  std::string t;
  for (unsigned i = 0; t.size() < size; ++i) t += "line " + std::to_string(i * 7919u) + "\n";
  return t;
}

// What the server answers for one path.
struct Served {
  std::string wire = "";     // the bytes of the answer's body, as sent (ranges are of these)
  std::string headers = "";  // header lines added to the answer
  bool askedOnly = false;    // coded only for a request that asks for gzip, else 406
  int cutWhole = 0;          // so many GETs without a range get the coded body cut half-way,
  std::string plain = "";    // and later ones this, plain, ranges honoured
  bool codedRests = false;
  bool stall = false;  // a cut answer keeps its connection open, silent   // a request for the rest
                       // of the file gets it gzipped
};

test::Script Answer(const std::string& request, const std::string& body, const std::string& headers,
                    bool cut, test::End end = test::End::Close) {
  const int64_t size = static_cast<int64_t>(body.size());
  const auto [from, to] = test::RangeOf(request, size);
  const int64_t first = from < 0 ? 0 : from;
  const int64_t last = from < 0 ? size - 1 : to;
  std::string answer = from < 0 ? "HTTP/1.1 200 OK\r\n"
                                : "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                                      std::to_string(first) + "-" + std::to_string(last) + "/" +
                                      std::to_string(size) + "\r\n";
  answer += headers + "Content-Length: " + std::to_string(last - first + 1) + "\r\n\r\n";
  if (request.rfind("HEAD ", 0) == 0) return test::Script::Answer(answer);
  const int64_t sent = cut ? (last - first + 1) / 2 : last - first + 1;
  answer += body.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(sent));
  return test::Script::Answer(answer, end);
}

class CodedAnswerRoad : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (QStandardPaths::findExecutable("curl").isEmpty()) GTEST_SKIP() << "curl is not installed";
    prefa& p = myglobal::Pref;
    p.Retry = 3;
    p.ReTryTimerTicks = 20;
    p.TimeOut = 30;  // only a hang; a case about the time-out sets its own
    p.HTTP11Connection = 1;
    p.Log_kiroku = 1;
    p.ErrorLogCheck = 1;
    // One header slot of our own: the text that asks for gzip asks with it.
    p.CustomHeaderCheck = 1;
    p.CustomHeaderUse[0] = p.CustomHeaderUse[1] = p.CustomHeaderUse[4] = 1;
    p.CustomHeader[4] = "Accept-Encoding: gzip";
    window_ = Open();
    ASSERT_TRUE(window_);
    server_.SetResponder([this](const std::string& head) {
      const std::size_t sp = head.find(' ');
      const std::string path = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
      std::lock_guard lock(mutex_);
      requests_.push_back(head);
      Served& s = served_;
      const bool get = head.rfind("GET ", 0) == 0;
      if (s.askedOnly && head.find("\r\nAccept-Encoding: gzip\r\n") == std::string::npos)
        return test::Script::Answer("HTTP/1.1 406 Not Acceptable\r\nContent-Length: 0\r\n\r\n");
      if (s.cutWhole > 0 && head.find("\r\nRange:") == std::string::npos) {
        if (get) --s.cutWhole;
        return Answer(head, s.wire, s.headers, get,
                      s.stall ? test::End::KeepOpen : test::End::Close);
      }
      if (!s.plain.empty()) return Answer(head, s.plain, "", false);
      const auto [from, to] = test::RangeOf(head, static_cast<int64_t>(s.wire.size()));
      if (s.codedRests && from > 0 && head.find("-\r\n") != std::string::npos) {
        const std::string rest = test::Deflated(s.wire.substr(static_cast<std::size_t>(from)));
        return test::Script::Answer(
            "HTTP/1.1 206 Partial Content\r\nContent-Encoding: gzip\r\nContent-Range: bytes " +
            std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(s.wire.size()) +
            "\r\nContent-Length: " + std::to_string(rest.size()) + "\r\n\r\n" + (get ? rest : ""));
      }
      return Answer(head, s.wire, s.headers, false);
    });
  }

  // One item through the back end; its history result.
  std::string Fetch(bool curl, const std::string& url, const std::string& folder) {
    myglobal::Pref.DLFolder = folder;
    window_->CheckBox2->SetValue(curl);
    window_->MP_ReadDownloadList(url + "\r", "", false);
    const std::size_t before = HistoryResults().size();
    window_->MP_StartPush();
    EXPECT_TRUE(QueueIdle(*window_, 60000));
    const std::vector<std::string> results = HistoryResults();
    return results.size() == before + 1 ? results.back() : "no single history line";
  }

  test::ScriptedHttpServer server_;
  std::mutex mutex_;
  Served served_;
  std::vector<std::string> requests_;
  pf::Ref<DownloadWindow> window_;
};

TEST_F(CodedAnswerRoad, BothBackEndsSaveCodedAnswersAlike) {
  const std::string tar = Noise(700000, 61);
  const std::string svg = "<svg>" + Noise(600000, 62) + "</svg>";
  const std::string text = Text(700000);
  const std::string a = Noise(300000, 63), b = Noise(300000, 64);
  const std::string gzipType = "Content-Type: application/gzip\r\nContent-Encoding: x-gzip\r\n";
  const std::string gzipText = "Content-Type: text/plain\r\nContent-Encoding: gzip\r\n";
  // 82 characters of three bytes: a name that fits, and no more with a prefix and a suffix.
  std::string longName;
  for (int k = 0; k < 82; ++k) longName += "\xE3\x81\x82";
  struct Case {
    const char* name;
    std::string path;
    Served served;
    std::string saved;    // the file's bytes; "" when nothing may be left
    std::string savedAs;  // its name
    std::size_t partial;  // so many bytes of it an earlier try of the item left
    bool splits;          // the item is split when splitting is on
    std::string result;
  } cases[] = {
      {"a .tar.gz in its own coding",
       "/pkg.tar.gz",
       {.wire = test::Deflated(tar), .headers = gzipType},
       test::Deflated(tar),
       "pkg.tar.gz",
       0,
       true,
       "OK"},
      {"a .svgz in its own coding",
       "/pic.svgz",
       {.wire = test::Deflated(svg),
        .headers = "Content-Type: image/svg+xml\r\nContent-Encoding: gzip\r\n"},
       test::Deflated(svg),
       "pic.svgz",
       0,
       true,
       "OK"},
      {"gzip asked on a text",
       "/asked.txt",
       {.wire = test::Deflated(text), .headers = gzipText, .askedOnly = true},
       text,
       "asked.txt",
       0,
       false,
       "OK"},
      {"gzip unasked on a text with a long name",
       "/long.txt",
       {.wire = test::Deflated(text),
        .headers =
            gzipText + "Content-Disposition: attachment; filename=\"" + longName + ".txt\"\r\n"},
       text,
       longName + ".txt",
       0,
       false,
       "OK"},
      {"two gzip members",
       "/two.txt",
       {.wire = test::Deflated(a) + test::Deflated(b), .headers = gzipText},
       a + b,
       "two.txt",
       0,
       false,
       "OK"},
      {"bytes after the last member",
       "/tail.txt",
       {.wire = test::Deflated(a) + "not a member", .headers = gzipText},
       "",
       "",
       0,
       false,
       "Error 不正な応答"},
      {"gzip on bytes that are not gzip",
       "/notgzip.txt",
       {.wire = text, .headers = gzipText},
       "",
       "",
       0,
       false,
       "Error 不正な応答"},
      {"a coded answer cut short, then plain ranges",
       "/cut.bin",
       {.wire = test::Deflated(text), .headers = gzipText, .cutWhole = 2, .plain = text},
       text,
       "cut.bin",
       0,
       false,
       "OK"},
      {"a resume answered in a coding",
       "/resume.txt",
       {.wire = text, .headers = "Content-Type: text/plain\r\n", .codedRests = true},
       text,
       "resume.txt",
       100000,
       false,
       "OK"},
  };
  for (const bool split : {false, true}) {
    // A window reads whether it splits when it opens.
    myglobal::Pref.bunkatuDL = split ? 1 : 0;
    myglobal::Pref.BunkatsuMaeCheck = split ? 1 : 0;
    window_->Close();
    window_ = Open();
    ASSERT_TRUE(window_);
    for (const Case& c : cases) {
      for (const bool curl : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (split ? ", split" : ", single") +
                     (curl ? ", curl" : ", sockets"));
        {
          std::lock_guard lock(mutex_);
          served_ = c.served;
          requests_.clear();
        }
        QTemporaryDir dl;
        const std::string folder = dl.path().toStdString();
        if (c.partial > 0) {
          const std::string file = folder + "/" + c.savedAs;
          ASSERT_TRUE(test::WriteAll(file, c.saved.substr(0, c.partial)));
          ASSERT_TRUE(transfer::PartialMark::Set(pf::FolderItem(file), server_.Url(c.path)));
        }

        const std::string result = Fetch(curl, server_.Url(c.path), folder);
        const bool splits = split && c.splits;
        EXPECT_EQ(result, c.result == "OK" && splits ? "OK 分割DL" : c.result)
            << myglobal::g_ErrorLog;

        std::vector<std::string> left{};
        if (!c.savedAs.empty()) {
          left.push_back(c.savedAs);
          EXPECT_TRUE(ReadAll(folder + "/" + c.savedAs) == c.saved)
              << ReadAll(folder + "/" + c.savedAs).size() << " bytes, not " << c.saved.size();
        }
        EXPECT_EQ(Entries(folder), left);
        std::lock_guard lock(mutex_);
        // Coded bytes are never resumed: no request asks for the rest from what a coded
        // answer left (the split check's bounded range is no resume; a split's last segment
        // and the resume of a partial file ask to the end).
        for (const std::string& r : requests_) {
          if (splits || c.partial > 0) break;
          const std::size_t at = r.find("\r\nRange: bytes=");
          if (at == std::string::npos) continue;
          const std::string range = r.substr(at + 15, r.find("\r\n", at + 2) - at - 15);
          EXPECT_TRUE(range.starts_with("0-") || range.back() != '-') << range;
        }
      }
    }
  }
}

// A coded answer stopped half-way leaves nothing to resume: the next start fetches the file
// from its first byte, on both back ends.
TEST_F(CodedAnswerRoad, AStoppedCodedAnswerLeavesNoPartial) {
  const std::string text = Text(700000);
  for (const bool curl : {false, true}) {
    SCOPED_TRACE(curl ? "curl" : "sockets");
    {
      std::lock_guard lock(mutex_);
      served_ = {.wire = test::Deflated(text),
                 .headers = "Content-Type: text/plain\r\nContent-Encoding: gzip\r\n",
                 .cutWhole = 1,
                 .plain = text,
                 .stall = true};
      requests_.clear();
    }
    QTemporaryDir dl;
    const std::string folder = dl.path().toStdString();
    myglobal::Pref.DLFolder = folder;
    window_->CheckBox2->SetValue(curl);
    window_->MP_ReadDownloadList(server_.Url("/stop.txt") + "\r", "", false);
    window_->PushButton1->Push();
    ASSERT_TRUE(test::RunUntil(
        [&] {
          std::lock_guard lock(mutex_);
          return served_.cutWhole == 0;
        },
        10000));
    test::RunFor(500);
    window_->PushButton1->Push();  // stop
    ASSERT_TRUE(test::RunUntil([&] { return !window_->MP_QueueRunning(); }, 5000));
    EXPECT_EQ(Entries(folder), std::vector<std::string>{});
    test::RunFor(100);
    window_->PushButton1->Push();  // the item is still in the URL field
    ASSERT_TRUE(QueueIdle(*window_, 30000));
    EXPECT_EQ(HistoryResults().back(), "OK") << myglobal::g_ErrorLog;
    EXPECT_TRUE(ReadAll(folder + "/stop.txt") == text);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"stop.txt"});
    std::lock_guard lock(mutex_);
    for (const std::string& r : requests_) EXPECT_EQ(r.find("\r\nRange:"), std::string::npos) << r;
  }
}

// What a kill in the middle of a coded answer leaves (the file and its mark as they are at that
// moment) is never resumed as plain bytes: the restart fetches the file from its first byte,
// though the server answers ranges plain, on both back ends, with splitting on and off.
TEST_F(CodedAnswerRoad, WhatAKillLeavesOfACodedAnswerIsNoPartial) {
  const std::string text = Text(700000);
  for (const bool split : {false, true}) {
    myglobal::Pref.bunkatuDL = split ? 1 : 0;
    myglobal::Pref.BunkatsuMaeCheck = split ? 1 : 0;
    for (const bool curl : {false, true}) {
      SCOPED_TRACE(std::string(curl ? "curl" : "sockets") + (split ? ", split" : ", single"));
      window_->Close();
      window_ = Open();
      ASSERT_TRUE(window_);
      {
        std::lock_guard lock(mutex_);
        // Every whole answer is coded and stops half-way, silent; ranges come plain.
        served_ = {.wire = test::Deflated(text),
                   .headers = "Content-Type: text/plain\r\nContent-Encoding: gzip\r\n",
                   .cutWhole = 100,
                   .plain = text,
                   .stall = true};
      }
      QTemporaryDir dl;
      const std::string folder = dl.path().toStdString();
      const pf::FolderItem file(folder + "/kill.txt");
      myglobal::Pref.DLFolder = folder;
      window_->CheckBox2->SetValue(curl);
      window_->MP_ReadDownloadList(server_.Url("/kill.txt") + "\r", "", false);
      window_->PushButton1->Push();
      // The first bytes on disk: what a kill at this moment leaves.
      std::string bytes;
      std::optional<std::string> mark;
      ASSERT_TRUE(test::RunUntil(
          [&] {
            if (file.Length() <= 0) return false;
            bytes = ReadAll(file.NativePath());
            mark = file.ExtendedAttribute(transfer::PartialMark::kAttribute);
            return !bytes.empty();
          },
          15000));
      // The program gone: a new window knows nothing of the item.
      window_->Close();
      test::RunFor(200);
      ASSERT_TRUE(test::WriteAll(file.NativePath(), bytes));
      if (mark) {
        ASSERT_TRUE(file.SetExtendedAttribute(transfer::PartialMark::kAttribute, *mark));
      }
      {
        std::lock_guard lock(mutex_);
        served_.cutWhole = 0;
      }
      window_ = Open();
      ASSERT_TRUE(window_);
      // Ranges come plain, so the restart may split the file; the ending is the same.
      const std::string result = Fetch(curl, server_.Url("/kill.txt"), folder);
      EXPECT_TRUE(result == "OK" || (split && result == "OK 分割DL")) << result << "\n"
                                                                      << myglobal::g_ErrorLog;
      EXPECT_TRUE(ReadAll(file.NativePath()) == text)
          << ReadAll(file.NativePath()).size() << " bytes, not " << text.size();
      EXPECT_EQ(Entries(folder), std::vector<std::string>{"kill.txt"});
    }
  }
}

}  // namespace
