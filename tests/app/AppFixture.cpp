/*
 * Gives a test its own home, config and Documents folders inside a temporary directory and clears
 * process-wide state before and after it. SetUp redirects the environment first, so that settings
 * looked up later land in that directory. A test then writes settings with WritePrefFile and calls
 * Start, which reads them.
 */
#include "AppFixture.h"

#include <QDir>
#include <fstream>

#include "app/myglobal.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Window.h"
#include "prefs/PrefFile.h"
#include "prefs/PreferenceFolder.h"

void AppFixture::SetUp() {
  ASSERT_TRUE(home_.isValid());
  const std::string h = home_.path().toStdString();
  setenv("HOME", h.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
  QDir().mkpath(home_.path() + "/config");
  QDir().mkpath(home_.path() + "/Documents");
  prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem(h + "/bin"));
  App::ApiPort = 0;
  pf::ResetGestalt();
  responder_ = std::make_unique<pf::DialogResponder>();
  myglobal::MG_ResetModuleState();
}

void AppFixture::TearDown() {
  // Windows close while the application still exists; module state is reset only after the App is
  // gone.
  for (auto& w : pf::Window::List()) w->Close();
  app_.reset();
  myglobal::MG_ResetModuleState();
  responder_.reset();
  pf::ResetGestalt();
  prefs::PreferenceFolder::SetLockTest(nullptr);
  prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem());
}

pf::FolderItem AppFixture::PrefFolder() const {
  pf::FolderItem f = prefs::PreferenceFolder::Ensure();
  EXPECT_TRUE(f.Exists());
  return f;
}

pf::FolderItem AppFixture::Documents() const {
  return pf::FolderItem(home_.path().toStdString() + "/Documents");
}

void AppFixture::WriteFile(const pf::FolderItem& file, const std::string& bytes) const {
  std::ofstream(file.AbsolutePath(), std::ios::binary) << bytes;
}

void AppFixture::WritePrefFile(const prefa& pref) const {
  WriteFile(PrefFolder().Child(prefs::kPrefFileName), prefs::ComposePrefFile(pref));
}

// A test that starts twice resets app_ first: the assignment constructs the new App before it
// destroys the old one.
App& AppFixture::Start(const std::string& commandLine) {
  app_ = std::make_unique<App>();
  app_->SetCommandLine(commandLine);
  app_->RaiseOpen();
  return *app_;
}
