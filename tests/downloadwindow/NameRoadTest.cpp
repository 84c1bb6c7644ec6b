// Names and the entries in their way through both back ends: a window fetches each case over
// the sockets and again with its "cURL" box ticked, and both save the same file under the
// same name, or end the item with the same result.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/myglobal.h"
#include "downloadwindow/ItemStore.h"
#include "support/FileBytes.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"

namespace {

using test::ReadAll;
using namespace std::string_literals;

// The download folder and, beside it, a folder that links point into.
struct Place {
  QTemporaryDir root;
  std::string dl = root.path().toStdString() + "/dl";
  std::string outside = root.path().toStdString() + "/outside";
};

void Link(const std::string& target, const std::string& link) {
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const QString& n :
       QDir(QString::fromStdString(folder))
           .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    names.push_back(n.toStdString());
  return names;
}

class NameRoad : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    prefa& p = myglobal::Pref;
    p.Retry = 1;
    p.ReTryTimerTicks = 20;
    p.TimeOut = 30;  // only a hang; a case about the time-out sets its own
    p.Log_kiroku = 1;
    p.ErrorLogCheck = 1;
    p.GuessFileName = 1;
    window_ = Open();
    ASSERT_TRUE(window_);
    // Each path answers with a body of its own; /nul.bin names its file with a NUL in it.
    server_.SetResponder([this](const std::string& head) {
      const std::size_t sp = head.find(' ');
      const std::string path = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
      const std::string body = Body(path);
      std::string answer =
          "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
      if (path == "/nul.bin")
        answer += "Content-Disposition: attachment; filename=\"x_nul\0evil\"\r\n"s;
      answer += "\r\n";
      if (head.rfind("HEAD ", 0) != 0) answer += body;
      return test::Script::Answer(answer);
    });
  }

  // The query is no part of what a path answers with.
  static std::string Body(const std::string& target) {
    return "the bytes of " + target.substr(0, target.find_first_of("?#"));
  }

  // One item through the back end; its history result.
  std::string Fetch(bool curl, const std::string& url, const std::string& folder,
                    const std::string& saveName) {
    myglobal::Pref.DLFolder = folder;
    window_->CheckBox2->SetValue(curl);
    window_->MP_ReadDownloadList(url + "\r", "", false);
    if (!saveName.empty())
      window_->p_ListInfo->Value(ItemStore::Key(window_->p_StageIndex, 20), saveName);
    const std::size_t before = HistoryResults().size();
    window_->MP_StartPush();
    EXPECT_TRUE(QueueIdle(*window_, 30000));
    const std::vector<std::string> results = HistoryResults();
    return results.size() == before + 1 ? results.back() : "no single history line";
  }

  test::ScriptedHttpServer server_;
  pf::Ref<DownloadWindow> window_;
};

TEST_F(NameRoad, BothBackEndsDecideNamesAndLinksAlike) {
  struct Case {
    const char* name;
    int policy;
    std::string path;      // asked of the server
    std::string saveName;  // the item's forced name
    std::function<void(const Place&)> prepare;
    std::string result;
    std::string savedAs;  // "" when nothing new may appear in the folder
  } cases[] = {
      {"a link to a file under overwrite", 2, "/f.bin", "",
       [](const Place& p) {
         test::WriteAll(p.outside + "/victim", "keep");
         Link(p.outside + "/victim", p.dl + "/f.bin");
       },
       "Error ダウンロードファイル不明", ""},
      {"a dangling link under overwrite", 2, "/f.bin", "",
       [](const Place& p) { Link(p.outside + "/new", p.dl + "/f.bin"); },
       "Error ダウンロードファイル不明", ""},
      {"a link to a folder under numbering", 3, "/lndir.bin", "",
       [](const Place& p) { Link(p.outside, p.dl + "/lndir.bin"); }, "OK", "lndir1.bin"},
      {"a NUL in the Content-Disposition name", 0, "/nul.bin", "", [](const Place&) {},
       "Error 不正な応答", ""},
      {"\"..\" in the save name", 0, "/s.bin", "../../x_save", [](const Place&) {}, "OK",
       ".. .. x_save"},
      {"a query", 0, "/small.bin?x=1&y=a%20b", "", [](const Place&) {}, "OK", "small.bin"},
      {"a fragment", 0, "/small.bin#frag", "", [](const Place&) {}, "OK", "small.bin"},
  };
  for (const Case& c : cases) {
    for (const bool curl : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (curl ? ", curl" : ", sockets"));
      myglobal::Pref.SameFileName = c.policy;
      Place place;
      ASSERT_TRUE(QDir().mkpath(QString::fromStdString(place.dl)));
      ASSERT_TRUE(QDir().mkpath(QString::fromStdString(place.outside)));
      c.prepare(place);
      const std::vector<std::string> before = Entries(place.dl);
      const std::vector<std::string> outside = Entries(place.outside);
      const int firstRequest = server_.Connections();

      EXPECT_EQ(Fetch(curl, server_.Url(c.path), place.dl, c.saveName), c.result)
          << myglobal::g_ErrorLog;

      std::vector<std::string> after = Entries(place.dl);
      if (!c.savedAs.empty()) {
        EXPECT_EQ(ReadAll(place.dl + "/" + c.savedAs), Body(c.path));
        std::erase(after, c.savedAs);
      }
      EXPECT_EQ(after, before);  // nothing else, and every link still there
      for (const std::string& n : before)
        EXPECT_EQ(QFileInfo(QString::fromStdString(place.dl + "/" + n)).isSymLink(), true) << n;
      EXPECT_EQ(Entries(place.outside), outside);
      if (!outside.empty()) {
        EXPECT_EQ(ReadAll(place.outside + "/victim"), "keep");
      }
      EXPECT_FALSE(QFileInfo::exists(place.root.path() + "/x_save"));
      for (int r = firstRequest; r < server_.Connections(); ++r)
        EXPECT_EQ(server_.Request(r).find("frag"), std::string::npos) << server_.Request(r);
    }
  }
}

}  // namespace
