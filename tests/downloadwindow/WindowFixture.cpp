/*
 * Gives each window test its own profile and takes it down again. SetUp points the environment and
 * the application folder at a temporary folder, resets the module state and preferences, and
 * installs the download window class, which has to happen before a test calls Open. The other
 * helpers observe a running window: one waits until its queue has come to rest, the other reads
 * the results back from the history file on disk.
 */
#include "WindowFixture.h"

#include <QDir>

#include "app/LogModule.h"
#include "app/myglobal.h"
#include "prefs/PreferenceFolder.h"
#include "support/FileBytes.h"
#include "support/RunUntil.h"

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
  // Windows close first, while the responder and the module state they may still use are there.
  for (auto& w : pf::Window::List()) w->Close();
  myglobal::MG_ResetModuleState();
  responder_.reset();
  // The folder is process-wide, so it must not go on pointing into this test's temporary folder.
  prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem());
}

pf::Ref<DownloadWindow> WindowFixture::Open() {
  return DownloadWindowBase::New().As<DownloadWindow>();
}

bool WindowFixture::QueueIdle(DownloadWindow& w, int timeoutMs) {
  return test::RunUntil(
      [&] {
        // All three are needed: an empty queue alone does not show that the window has also
        // cleared its field and put its button caption back.
        return !w.MP_QueueRunning() && w.EditField1->Text().empty() &&
               w.PushButton1->Caption() == "ダウンロード";
      },
      timeoutMs);
}

// Returns an empty list when there is no history folder, so a test sees missing results and not a
// crash.
std::vector<std::string> WindowFixture::HistoryResults() {
  std::vector<std::string> r;
  const pf::FolderItem logs = LogModule::MP_HistoryFolder(false);
  if (logs.IsNil()) return r;
  const std::string text = test::ReadAll(logs.Child("backuplog.txt").NativePath());
  std::size_t from = 0;
  while (from < text.size()) {
    // Either CR or LF ends a line. After CR LF the search yields one empty line between the two,
    // which has no tab and so adds nothing.
    std::size_t end = text.find_first_of("\r\n", from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    from = end + 1;
    const std::size_t a = line.find('\t');
    // Takes the text between the first and second tab: "a\tb\tc" gives "b". Without a second tab,
    // find returns npos, the count becomes huge and substr stops at the end of the line.
    if (a != std::string::npos) r.push_back(line.substr(a + 1, line.find('\t', a + 1) - a - 1));
  }
  return r;
}
