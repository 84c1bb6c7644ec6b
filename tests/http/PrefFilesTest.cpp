// The readers of the preference-folder files: CustomHeader and ProxyList.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "http/CustomHeader.h"
#include "http/RandomProxy.h"
#include "platform/core/MsgBox.h"
#include "prefs/Pref.h"
#include "prefs/PreferenceFolder.h"

namespace {

class PrefFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = dir_.path().toStdString();
    prefFolder_ = root_ + "/pref";
    prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem(root_));
    std::filesystem::create_directory(prefFolder_);
    myglobal::Pref = prefa{};
  }
  void TearDown() override {
    prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem());
    prefs::PreferenceFolder::SetLockTest(nullptr);
    myglobal::Pref = prefa{};
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(prefFolder_ + "/" + name, std::ios::binary) << bytes;
  }

  QTemporaryDir dir_;
  std::string root_, prefFolder_;
};

TEST_F(PrefFiles, MissingCustomHeaderFileIsCreatedEmpty) {
  std::vector<std::string> list = {"stale"};
  myglobal::MG_CustomHeaderRead(list);
  EXPECT_EQ(list, (std::vector<std::string>{std::string(myglobal::kDefaultHeaderSet)}));
  EXPECT_TRUE(std::filesystem::exists(prefFolder_ + "/CustomHeader"));
  EXPECT_EQ(std::filesystem::file_size(prefFolder_ + "/CustomHeader"), 0u);
}

TEST_F(PrefFiles, CustomHeaderSetCopiesTheSelectedSet) {
  std::string mine =
      "Mine\x01"
      "1\x01UA\x01"
      "0\x01Ref\x01"
      "1\x01"
      "Accept: x\x01"
      "0\x01\x01"
      "0\x01\x01"
      "0\x01\x01"
      "0\x01\x01"
      "1\x01"
      "X-1: a\x02X-2: b";
  Write("CustomHeader", std::string(myglobal::kDefaultHeaderSet) + "\r\r" + mine + "\r");
  myglobal::Pref.CustomHeaderSelect = 1;  // the empty line does not count
  myglobal::MG_CustomHeaderSet();
  ASSERT_EQ(myglobal::p_CustomHeader.size(), 2u);
  EXPECT_EQ(myglobal::Pref.CustomHeader[2], "Accept: x");
  EXPECT_EQ(myglobal::Pref.CustomHeader[7], "X-1: a\r\nX-2: b");
  EXPECT_EQ(myglobal::Pref.CustomHeaderUse, (std::array<int32_t, 8>{1, 0, 1, 0, 0, 0, 0, 1}));

  myglobal::Pref.CustomHeaderSelect = -1;  // nothing chosen: the slots stay
  myglobal::MG_CustomHeaderSet();
  EXPECT_EQ(myglobal::Pref.CustomHeader[2], "Accept: x");
}

TEST_F(PrefFiles, LockedFolderReportsAndGivesTheDefaultSet) {
  Write("CustomHeader",
        "A\x01"
        "1\r");
  prefs::PreferenceFolder::SetLockTest([](const pf::FolderItem&) { return true; });
  std::vector<std::string> shown;
  pf::ScopedMsgBoxSink sink([&](const std::string& text) { shown.push_back(text); });

  std::vector<std::string> list;
  myglobal::MG_CustomHeaderRead(list);
  EXPECT_EQ(list, (std::vector<std::string>{std::string(myglobal::kDefaultHeaderSet)}));
  EXPECT_EQ(shown, (std::vector<std::string>{std::string(myglobal::kStartupErrorText)}));

  int quits = 0;
  auto previous = myglobal::SetLockedFolderHandler([&] { ++quits; });
  myglobal::MG_CustomHeaderRead(list);
  myglobal::SetLockedFolderHandler(previous);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(PrefFiles, RandomProxyReadsProxyList) {
  const std::string random(myglobal::kRandomProxy);
  EXPECT_EQ(myglobal::MG_RandomProxy(random), "");  // no file
  Write("ProxyList", "\r\nonly.proxy:3128\r\n\r\n");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(myglobal::MG_RandomProxy(random), "only.proxy:3128");
  EXPECT_EQ(myglobal::MG_RandomProxy("fixed:80"), "fixed:80");
}

}  // namespace
