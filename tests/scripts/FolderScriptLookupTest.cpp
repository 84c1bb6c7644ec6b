/*
 * Checks how a named script decides the folder a download is saved in. The fixture installs
 * ScriptLoader over a fixed list of three scripts and restores the global hooks afterwards. One
 * test sends each case through DownloadSocket and then DirCreateClass on the same folder,
 * expecting both to agree; the other runs FolderScriptLookup beside a counting thread to see that
 * it yields.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "app/App.h"
#include "platform/core/Thread.h"
#include "scripts/FolderScriptLookup.h"
#include "scripts/ScriptLoader.h"
#include "scripts/ScriptTestSupport.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "transfer/DirCreateClass.h"
#include "transfer/DownloadSocket.h"
#include "transfer/FolderLayout.h"

namespace {

using test::Script;
using test::ScriptedHttpServer;
namespace fs = std::filesystem;

// The script layout as the application has it after start-up's Install, undone afterwards.
class FolderScriptLookupTest : public scripts_test::ScriptFixture {
 protected:
  // The old hook and runner are saved before ScriptLoader::Install, because TearDown has to put
  // them back for later tests.
  void SetUp() override {
    ScriptFixture::SetUp();
    oldScriptRead_ = App::Hooks().scriptRead;
    oldRunner_ = transfer::SetFolderScriptRunner(nullptr);
    ScriptLoader::Install();
    myglobal::Pref.ScriptDLFolder = {
        "'Other;x\rPrint \"other/\"",
        // Hostile levels: a leading "/", "..", a ":" and a NUL byte.
        "'ByHost;x\rPrint \"/\" + NthField(Input(\"GetURL\"), \"/\", 3) + \"/../x:y\" + Chr(0) + "
        "\"z/file\"",
        "'byhost;shadowed\rPrint \"shadowed/\"",
    };
  }
  void TearDown() override {
    transfer::SetFolderScriptRunner(std::move(oldRunner_));
    App::Hooks().scriptRead = std::move(oldScriptRead_);
    ScriptFixture::TearDown();
  }

  // Every path under `dir`, relative to it.
  static std::set<std::string> Tree(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      out.insert(fs::relative(e.path(), dir).string());
    return out;
  }

 private:
  std::function<void(App&)> oldScriptRead_;
  transfer::FolderScriptRunner oldRunner_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A download through the single-connection socket, whose folder task builds the layout, and
// the window's synchronous check of the same layout, for each chosen script name and mode.
TEST_F(FolderScriptLookupTest, ScriptModeBuildsTheFolderOfTheFirstScriptOfThatName) {
  ScriptedHttpServer server;
  const std::string host = "127.0.0.1_" + std::to_string(server.Port());
  // Names match without regard to case, and the earlier of two equal names wins, so "shadowed"
  // must not appear. An unknown name, or mode 0 even with a known name, leaves the file directly
  // in the download folder.
  struct Case {
    int mode;
    std::string name;
    std::set<std::string> tree;  // "" when the file lies in the download folder itself
  } cases[] = {
      {10, "byhost", {host, host + "/x_y z", host + "/x_y z/f"}},
      {11, "BYHOST", {host, host + "/x_y z", host + "/x_y z/f"}},
      {10, "none", {"f"}},
      {0, "byhost", {"f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.name);
    // The index of the case gives each one its own folder, since the whole tree is compared.
    const std::string folder = root + "/dl" + std::to_string(&c - cases);
    fs::create_directories(folder);
    server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));

    DownloadSocket s;
    s.DirectorySave = c.mode;
    s.ScriptSelDLFolder = c.name;
    bool done = false;
    s.DownloadError = [&](DownloadSocket&, int code, const std::string&, const std::string&,
                          const std::string&) {
      ADD_FAILURE() << "DownloadError " << code;
      done = true;
    };
    // This callback only ends the wait; whether the download worked is judged by the tree and the
    // file's content.
    s.Error = [&](pf::TCPSocket&) { done = true; };
    s.MP_DownloadStart(server.Url("/a/f"), pf::FolderItem(folder), "", 0, "");
    ASSERT_TRUE(test::RunUntil([&] { return done; }, 8000));
    EXPECT_EQ(Tree(folder), c.tree);
    // A path sorts after its own parents, so the last entry of the set is the file itself.
    EXPECT_EQ(ReadFile(folder + "/" + *c.tree.rbegin()), "ok");

    DirCreateClass check;
    check.SaveFolder = pf::FolderItem(folder);
    check.inURL = server.Url("/a/f");
    check.ScriptSelDLFolder = c.name;
    check.Apply(c.mode);
    const std::string reached = fs::path(*c.tree.rbegin()).parent_path().string();
    EXPECT_EQ(check.SaveFolder.NativePath(), reached.empty() ? folder : folder + "/" + reached);
    // The synchronous check must arrive at the existing folders without adding any.
    EXPECT_EQ(Tree(folder), c.tree);
  }
  EXPECT_TRUE(myglobal::g_ErrorLog.empty());
}

// Folder tasks of several downloads interleave: each script passed over gives the others a turn.
TEST_F(FolderScriptLookupTest, LookupInAFolderTaskYieldsAfterEachScriptPassedOver) {
  // These plain variables are shared by both tasks without a lock, so the test relies on
  // pf::Thread running one task at a time.
  int turns = 0;
  bool looking = true;
  std::optional<std::string> result;
  int turnsDuringLookup = -1;
  auto task = std::make_shared<pf::Thread>();
  task->RunAction = [&] {
    // Turns the other task took before the lookup began are subtracted.
    const int before = turns;
    result = FolderScriptLookup::Run("none", "http://h/a/f");
    turnsDuringLookup = turns - before;
    looking = false;
  };
  auto other = std::make_shared<pf::Thread>();
  other->RunAction = [&] {
    while (looking) {
      ++turns;
      pf::Thread::Yield();
    }
  };
  other->Start();
  task->Start();
  // Waiting for the counter to stop as well matters because its action refers to locals of this
  // test.
  ASSERT_TRUE(
      test::RunUntil([&] { return !looking && other->State() == pf::Thread::States::NotRunning; }));
  EXPECT_EQ(result, std::nullopt);
  // "none" matches none of the three scripts, so all three are passed over, with at least one turn
  // for each.
  EXPECT_GE(turnsDuringLookup, 3);
}

}  // namespace
