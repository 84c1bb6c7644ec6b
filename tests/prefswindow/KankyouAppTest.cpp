/*
 * Starts an App inside the test, opens the preferences window through the menu action, changes two
 * controls and presses PushButton1, which closes the window. The changed timeout must then be in
 * the global Pref, and the file on disk must match what Pref composes to.
 */
#include <gtest/gtest.h>

#include <memory>

#include "KankyouFixture.h"
#include "app/App.h"
#include "app/ClipboardTimer.h"
#include "app/QuorviServerSocket.h"
#include "app/StartupTimer.h"
#include "app/myglobal.h"
#include "platform/ui/Desktop.h"
#include "prefs/Pref.h"
#include "prefs/PrefFile.h"

namespace {

// The preferences window inside the running application: the menu command opens it, and
// its OK saves the settings while the local API server keeps listening.
class KankyouAppTest : public KankyouFixture {
 protected:
  void SetUp() override {
    KankyouFixture::SetUp();
    App::ApiPort = 0;
    pf::ResetGestalt();
  }
  void TearDown() override {
    // The order matters: windows are closed while the App still exists, and the base fixture
    // cleans up last.
    for (auto& w : pf::Window::List()) w->Close();
    app_.reset();
    pf::ResetGestalt();
    KankyouFixture::TearDown();
  }
  std::unique_ptr<App> app_;
};

TEST_F(KankyouAppTest, OkSavesTheSettingsAndTheLocalApiKeepsListening) {
  app_ = std::make_unique<App>();
  app_->RaiseOpen();
  // Without its startup timer the App runs no delayed start-up step in the middle of the test.
  app_->OpenTimer.reset();
  ASSERT_TRUE(myglobal::g_QuorviApiSocket);
  ASSERT_TRUE(myglobal::g_QuorviApiSocket->IsListening());
  app_->_menu_Preference_Action();
  auto w = KankyouBase::Open().As<Kankyou>();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Visible());
  w->allEditfield5->SetText("61");
  w->CheckBox6->SetValue(true);
  w->PushButton1->Action();
  EXPECT_FALSE(KankyouBase::Open());
  // The socket was listening before the window opened, so this catches a save that closes it.
  EXPECT_TRUE(myglobal::g_QuorviApiSocket->IsListening());
  EXPECT_EQ(myglobal::Pref.TimeOut, 61);
  ASSERT_TRUE(myglobal::g_ClipboardTimer);
  EXPECT_EQ(myglobal::g_ClipboardTimer->Mode(), 2);
  EXPECT_EQ(ReadList(std::string(prefs::kPrefFileName)), prefs::ComposePrefFile(myglobal::Pref));
}

}  // namespace
