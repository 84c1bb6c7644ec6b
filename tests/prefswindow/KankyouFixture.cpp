/*
 * Gives a test its own throwaway profile and takes it down again. SetUp points HOME, the
 * configuration folder and the application folder into one temporary folder, then resets the
 * shared settings and installs the window. WriteList, ReadList and Mode all build their paths from
 * PrefFolder, so they belong after SetUp.
 */
#include "KankyouFixture.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "app/myglobal.h"
#include "prefs/Pref.h"
#include "prefs/PreferenceFolder.h"

void KankyouFixture::SetUp() {
  ASSERT_TRUE(home_.isValid());
  const std::string h = home_.path().toStdString();
  setenv("HOME", h.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
  QDir().mkpath(home_.path() + "/config");
  QDir().mkpath(home_.path() + "/Documents");
  QDir().mkpath(home_.path() + "/bin/pref");
  prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem(h + "/bin"));
  responder_ = std::make_unique<pf::DialogResponder>();
  sink_ = std::make_unique<pf::ScopedMsgBoxSink>(
      [this](const std::string& text) { boxes_.push_back(text); });
  myglobal::MG_ResetModuleState();
  myglobal::Pref = prefa();
  Kankyou::Install();
}

void KankyouFixture::TearDown() {
  // Windows close first, while the factory, the settings and the dialog responder they may use
  // still exist.
  for (auto& w : pf::Window::List()) w->Close();
  KankyouBase::SetFactory({});
  myglobal::MG_ResetModuleState();
  sink_.reset();
  responder_.reset();
  prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem());
}

pf::Ref<Kankyou> KankyouFixture::Open() {
  return KankyouBase::Shared().As<Kankyou>();
}

std::string KankyouFixture::PrefFolder() const {
  return prefs::PreferenceFolder::Find().NativePath();
}

void KankyouFixture::WriteList(const std::string& name, const std::string& bytes) const {
  QFile f(QString::fromStdString(PrefFolder() + "/" + name));
  // A failed ASSERT returns from this helper alone; the calling test runs on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())),
            static_cast<qint64>(bytes.size()));
}

std::string KankyouFixture::ReadList(const std::string& name) const {
  QFile f(QString::fromStdString(PrefFolder() + "/" + name));
  // The marker tells an absent file from an empty one, which reads as "".
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll().toStdString();
}

int KankyouFixture::Mode(const std::string& name) const {
  struct stat st {};
  if (stat((PrefFolder() + "/" + name).c_str(), &st) != 0) return -1;
  // The mask drops the file type bits, so the result compares directly with 0600.
  return static_cast<int>(st.st_mode & 0777);
}
