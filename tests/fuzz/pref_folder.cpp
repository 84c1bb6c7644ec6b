// The preference folder as start-up and the windows read it: the settings file through the
// whole loader, the filter sets, the header sets, the stored script options, the passwords
// and the one-entry-a-line lists, each from a real file. Input: the files' texts in that
// order, 0xFF between them.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/myglobal.h"
#include "http/CustomHeader.h"
#include "http/RandomProxy.h"
#include "links/FilterModule.h"
#include "platform/core/MsgBox.h"
#include "platform/io/FolderItem.h"
#include "prefs/AuthorizationList.h"
#include "prefs/Pref.h"
#include "prefs/PrefFile.h"
#include "prefs/PrefRead.h"
#include "prefs/PreferenceFolder.h"
#include "prefswindow/ListFile.h"
#include "scripts/ScriptOptionFile.h"

namespace {

std::string g_root;
std::string g_folder;

void RemoveRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
}

void Put(const std::string& name, const std::string& bytes) {
  std::ofstream out(g_folder + "/" + name, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) fuzz::Fail("cannot write into the temporary preference folder");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/quorvin-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) fuzz::Fail("no temporary folder");
  g_root = pattern;
  std::atexit(RemoveRoot);
  // Nothing of the user's own: the loader makes the download folder under this home.
  setenv("HOME", g_root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);
  g_folder = g_root + "/app/pref";
  std::filesystem::create_directories(g_folder);
  prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem(g_root + "/app"));
  prefs::PreferenceFolder::SetLockTest([](const pf::FolderItem&) { return false; });
  pf::SetMsgBoxSink([](const std::string&) {});
  myglobal::SetLockedFolderHandler([] {});
  fuzz::EnsureCoreApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(fuzz::Bytes(data, size), 6);
  Put(std::string(prefs::kPrefFileName), parts[0]);
  Put(std::string(FilterModule::kFilterPrefFileName), parts[1]);
  Put(std::string(myglobal::kCustomHeaderFileName), parts[2]);
  Put(std::string(ScriptOptionFile::kFileName), parts[3]);
  Put(std::string(prefs::kAuthorizationListFileName), parts[4]);
  Put(std::string(myglobal::kProxyListFileName), parts[5]);

  prefa pref;
  try {
    (void)prefs::MP_PrefRead(true, pref);
  } catch (const std::system_error&) {
    // An unreadable file is refused; the caller reports it.
  }
  prefs::MP_AuthorizationListRead(pref);

  FilterModule::MG_FilterSet();
  for (int32_t set = -1; set <= static_cast<int32_t>(FilterModule::p_FilterSet.size()); ++set)
    (void)FilterModule::MG_Filtering("http://h.example/d/a12.zip?q=1", set);

  std::vector<std::string> headers;
  myglobal::MG_CustomHeaderRead(headers);
  ScriptOptionFile::Options options;
  ScriptOptionFile::ReadInto(options);
  (void)ListFile::Read(myglobal::kProxyListFileName);
  (void)myglobal::MG_RandomProxy(myglobal::kRandomProxy);
  return 0;
}
