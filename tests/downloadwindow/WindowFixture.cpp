#include "WindowFixture.h"

#include <QDir>

#include "app/myglobal.h"
#include "prefs/PreferenceFolder.h"

void WindowFixture::SetUp() {
  ASSERT_TRUE(home_.isValid());
  const std::string h = home_.path().toStdString();
  setenv("HOME", h.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
  QDir().mkpath(home_.path() + "/config");
  QDir().mkpath(home_.path() + "/Documents");
  prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem(h + "/bin"));
  responder_ = std::make_unique<pf::DialogResponder>();
  myglobal::MG_ResetModuleState();
  myglobal::Pref = prefa();
  DownloadWindow::Install();
}

void WindowFixture::TearDown() {
  for (auto& w : pf::Window::List()) w->Close();
  myglobal::MG_ResetModuleState();
  responder_.reset();
  prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem());
}

pf::Ref<DownloadWindow> WindowFixture::Open() {
  return DownloadWindowBase::New().As<DownloadWindow>();
}
