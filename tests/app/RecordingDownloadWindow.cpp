#include "RecordingDownloadWindow.h"

#include <stdexcept>

#include "app/SavedListNumbers.h"
#include "app/myglobal.h"
#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"
#include "prefs/PreferenceFolder.h"

void RecordingDownloadWindow::MP_ReadDownloadList(const std::string& text,
                                                  const std::string& referer, bool translateNow) {
  batches_.push_back({text, referer, translateNow});
  pf::ListBox* list = ListBox1.get();
  if (!list) return;
  const std::string& sep = myglobal::CL.empty() ? std::string("\r") : myglobal::CL;
  const int64_t count = pf::CountFieldsB(text, sep);
  for (int64_t i = 1; i <= count; ++i) {
    std::string line = pf::Trim(pf::NthFieldB(text, sep, i));
    if (!line.empty()) list->AddRow(line);
  }
}

void RecordingDownloadWindow::MP_ListRead(const std::string& number) {
  listReads_.push_back(number);
  pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  if (folder.IsNil()) return;
  pf::FolderItem file = folder.Child("SDLlist_" + number);
  if (file.Exists()) file.Delete();
}

void RecordingDownloadWindow::Layout() {
  pf::WindowFrame frame;
  frame.title = "ダウンロード";
  frame.width = 400;
  frame.height = 300;
  frame.minWidth = 300;
  frame.minHeight = 200;
  ApplyFrame(frame);
}

void RecordingDownloadWindow::CreateControls() {
  add<SelListBox>("ListBox1", {10, 40, 380, 250}, pf::layout::LTRB);
}

void RecordingDownloadWindow::Event_Open() {
  p_SDLwindowCount = SavedListNumbers::Shared().Take(this);
  pf::Ref<DownloadWindowBase> self(
      std::dynamic_pointer_cast<DownloadWindowBase>(shared_from_this()));
  p_WindowIndex = myglobal::MG_DownloadWindowToroku(self);
  myglobal::g_ActiveDWindowS = self;
  win_window::Event_Open();
}

void RecordingDownloadWindow::Event_Activate() {
  myglobal::g_ActiveDWindowS = pf::Ref<DownloadWindowBase>(
      std::dynamic_pointer_cast<DownloadWindowBase>(shared_from_this()));
  pf::Window::Event_Activate();
}

bool RecordingDownloadWindow::Event_CancelClose(bool quitting) {
  myglobal::MG_DownloadWindowS_Nil(this);
  myglobal::Pref.DownloadWindowTop = Top();
  myglobal::Pref.DownloadWindowLeft = Left();
  myglobal::Pref.DownloadWindowWidth = Width();
  myglobal::Pref.DownloadWindowHeight = Height();
  myglobal::MG_DownloadWindowSakujo(this, p_WindowIndex);
  SavedListNumbers::Shared().Leave(p_SDLwindowCount, this);
  win_window::Event_CancelClose(quitting);
  return false;
}

void RecordingDownloadWindow::Event_Close() {
  if (myglobal::g_ActiveDWindowS.get() == this) myglobal::g_ActiveDWindowS.Reset();
  SavedListNumbers::Shared().Leave(p_SDLwindowCount, this);
  pf::Window::Event_Close();
}

RecordingDownloadWindow& Recording(const pf::Ref<DownloadWindowBase>& window) {
  auto* w = dynamic_cast<RecordingDownloadWindow*>(window.get());
  if (!w) throw std::logic_error("not a recording download window");
  return *w;
}

namespace {
const bool installed = [] {
  DownloadWindowBase::SetFactory([] { return pf::NewWindow<RecordingDownloadWindow>(); });
  return true;
}();
}  // namespace
