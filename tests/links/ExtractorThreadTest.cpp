/*
 * Runs imports that scan an HTML page for links and hand them to a handler one by one, driven by
 * the test's event loop. The page and its URL are set before Start; the scan runs first and the
 * links follow, filtered by the shared preferences and the loaded filter sets. Those globals are
 * reset around each test. Overlapping imports, and handlers that kill or destroy their own thread,
 * are covered too. A last test checks a one-shot timer with a period of zero.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "links/ExtractorThread.h"
#include "links/FilterModule.h"
#include "links/TimerInterval.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MsgBox.h"
#include "prefs/Pref.h"
#include "prefs/PreferenceFolder.h"
#include "support/RunUntil.h"

namespace {

using Strings = std::vector<std::string>;

// Each round writes one anchor and one image, so count 10 gives 20 different links. A stem without
// a host leaves them relative to the page's URL.
std::string Page(const std::string& stem, int count) {
  std::string page = "<html><body>";
  for (int i = 0; i < count; ++i)
    page += "<a href=\"" + stem + std::to_string(i) + ".html\">x</a><img src='" + stem +
            std::to_string(i) + ".gif'>\n";
  return page + "</body></html>";
}

class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    myglobal::Pref = prefa{};
    myglobal::Pref.HrefCheck = 1;
    myglobal::Pref.SrcCheck = 1;
    myglobal::Pref.SameHostCheck = 2;
    // A load from a throw-away profile without a filter file: no sets, and no message counted
    // as shown already by a test before this one.
    std::string templ = std::filesystem::temp_directory_path() / "links_import.XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's writable buffer; templ holds the
    // real path afterwards.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    std::filesystem::create_directories(root_ + "/config");
    std::filesystem::create_directories(root_ + "/app");
    setenv("HOME", root_.c_str(), 1);
    // Both variables have to point into the throw-away profile before the load below, or it would
    // look in the user's own.
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem(root_ + "/app"));
    FilterModule::MG_FilterSet();
  }
  void TearDown() override {
    myglobal::Pref = prefa{};
    FilterModule::p_FilterSet.clear();
    prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem());
    // TearDown also runs after an ASSERT has ended SetUp early, when root_ may still be empty.
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  // Runs one import of `page` and collects what it hands on.
  Strings Run(const std::string& page, const std::string& url) {
    // The handler writes to a local list by reference, so the import has to end before this method
    // returns; the wait for NotRunning sees to that.
    auto thread = std::make_shared<ExtractorThread>();
    thread->inURL = url;
    thread->inHTMLSource = page;
    Strings found;
    thread->LinkFound = [&](ExtractorThread&, const std::string& link, const std::string& ref) {
      EXPECT_EQ(ref, url);
      found.push_back(link);
    };
    thread->Start();
    EXPECT_TRUE(test::RunUntil([&] { return thread->State() == pf::Thread::States::NotRunning; }));
    return found;
  }

  std::string root_;
  Strings boxes_;
  // Declared after boxes_, so it is destroyed first and its callback does not outlive the list it
  // fills.
  pf::ScopedMsgBoxSink sink_{[this](const std::string& t) { boxes_.push_back(t); }};
};

TEST_F(Import, LinksOfBothScansInPageOrderThroughTheQuickFilter) {
  const std::string page = "<a href=a.html><img src=b.gif><a href=a.html>";
  // The second a.html is dropped as a repeat, and the relative names replace "P.html" while the
  // host keeps its capital.
  EXPECT_EQ(Run(page, "http://H/P.html"), (Strings{"http://H/a.html", "http://H/b.gif"}));
  EXPECT_EQ(myglobal::Pref.Chofuku, 1);

  // Set 0 keeps only .gif; set 1 (keep listed, no extensions) drops everything.
  FilterModule::p_FilterSet = {
      "gif\x02"
      "0\x02gif\x02",
      "none\x02"
      "0\x02"};
  myglobal::Pref.QuickURLFilter = 1;
  myglobal::Pref.QuickURLFilterNo = 0;
  EXPECT_EQ(Run(page, "http://H/P.html"), Strings{"http://H/b.gif"});
  myglobal::Pref.QuickURLFilterNo = 1;
  EXPECT_TRUE(Run(page, "http://H/P.html").empty());
  // A set index beyond the loaded sets keeps every link, with one message for the import.
  myglobal::Pref.QuickURLFilterNo = 5;
  // Two links meet the bad index, but the box below is expected once.
  EXPECT_EQ(Run(page, "http://H/P.html").size(), 2u);
  EXPECT_EQ(boxes_, Strings{"Error<MG_Filterring>"});
}

TEST_F(Import, TwoImportsAtOnceNeitherCutsNorFiltersTheOther) {
  myglobal::Pref.SameHostCheck = 1;
  auto first = std::make_shared<ExtractorThread>();
  auto second = std::make_shared<ExtractorThread>();
  first->inURL = "http://one.example/P.html";
  // 20000 rounds make 40000 links, enough to keep this scan busy while the small import of 20
  // links starts and ends.
  first->inHTMLSource = Page("http://one.example/p", 20000);
  second->inURL = "http://two.example/Q.html";
  second->inHTMLSource = Page("q", 10);
  Strings a, b;
  first->LinkFound = [&](ExtractorThread&, const std::string& link, const std::string&) {
    a.push_back(link);
  };
  second->LinkFound = [&](ExtractorThread&, const std::string& link, const std::string&) {
    b.push_back(link);
  };
  first->Start();
  // The second starts while the first is still scanning, and ends long before it.
  test::RunFor(5);
  // These two checks secure the premise: had the first import finished already, the rest would not
  // test an overlap.
  ASSERT_TRUE(a.empty());
  ASSERT_NE(first->State(), pf::Thread::States::NotRunning);
  second->Start();
  // All of the second import's links arrive while the first has still delivered none.
  ASSERT_TRUE(test::RunUntil([&] { return b.size() == 20; }));
  EXPECT_TRUE(a.empty());
  ASSERT_TRUE(test::RunUntil([&] {
    return first->State() == pf::Thread::States::NotRunning &&
           second->State() == pf::Thread::States::NotRunning;
  }));
  EXPECT_EQ(a.size(), 40000u);
  EXPECT_EQ(b.size(), 20u);
  EXPECT_EQ(b.front(), "http://two.example/q0.html");
  // A finished thread can be started again; starting it a second time while it runs is what
  // throws. Kill then ends that extra run.
  EXPECT_THROW(
      {
        first->Start();
        first->Start();
      },
      pf::ThreadAlreadyRunningException);
  first->Kill();
}

TEST_F(Import, AHandlerMayKillOrDestroyTheThread) {
  int calls = 0;
  auto killed = std::make_shared<ExtractorThread>();
  killed->inURL = "http://H/P.html";
  killed->inHTMLSource = Page("x", 50);
  // 50 rounds give 100 links, so a count of 1 shows that Kill stops delivery at once and not after
  // the rest of the list.
  killed->LinkFound = [&](ExtractorThread& sender, const std::string&, const std::string&) {
    ++calls;
    sender.Kill();
  };
  killed->Start();
  ASSERT_TRUE(test::RunUntil([&] { return killed->State() == pf::Thread::States::NotRunning; }));
  EXPECT_EQ(calls, 1);

  // Owned by its window alone, which goes away inside the handler.
  calls = 0;
  auto owned = std::make_unique<ExtractorThread>();
  owned->inURL = "http://H/P.html";
  owned->inHTMLSource = Page("x", 50);
  // The count is raised before reset, because reset destroys the thread together with the
  // LinkFound member holding this lambda. The code that called the handler must not touch the
  // thread afterwards either.
  owned->LinkFound = [&](ExtractorThread&, const std::string&, const std::string&) {
    ++calls;
    owned.reset();
  };
  owned->Start();
  ASSERT_TRUE(test::RunUntil([&] { return owned == nullptr; }));
  // Keeps the loop running a little longer, so a late delivery would raise the count.
  test::RunFor(20);
  EXPECT_EQ(calls, 1);
}

TEST(TimerIntervalTest, AWaitOfZeroFiresOnceFromTheLoop) {
  TimerInterval timer;
  EXPECT_FALSE(timer.FirstCheck);
  std::vector<bool> fired;
  timer.Action = [&] { fired.push_back(timer.FirstCheck); };
  timer.FirstCheck = false;
  // Period and mode are set while the timer is off; the last step arms it.
  timer.SetMode(pf::Timer::kOff);
  timer.SetPeriod(0 * 1000);
  timer.SetMode(pf::Timer::kSingle);
  EXPECT_TRUE(fired.empty());  // not within the arming step
  ASSERT_TRUE(test::RunUntil([&] { return !fired.empty(); }));
  test::RunFor(20);
  // One entry shows a single firing, and its false that the action saw the flag as set before
  // arming.
  EXPECT_EQ(fired, std::vector<bool>{false});
  EXPECT_EQ(timer.Mode(), pf::Timer::kOff);
}

}  // namespace
