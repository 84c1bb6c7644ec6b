#include "app/LogWindow.h"

#include <memory>

#include "app/LogModule.h"
#include "app/S_WindowText.h"
#include "app/myglobal.h"
#include "platform/io/TextInputStream.h"
#include "platform/text/Fields.h"

namespace {

// Fills the history list from one file of the history folder, as the writers lay it out:
// time, result, file name, URL, size, comment. A missing folder or file leaves the rows.
void ReadHistoryFile(LogWindow& window, const std::string& name) {
  pf::FolderItem logs = LogModule::MP_HistoryFolder(false);
  if (logs.IsNil()) return;
  pf::FolderItem file = logs.Child(name);
  if (file.IsNil() || !file.Exists()) return;
  std::unique_ptr<pf::TextInputStream> in = pf::TextInputStream::Open(file);
  if (!in) return;
  pf::ListBox& list = *window.Listbox1;
  list.SetVisible(false);
  list.DeleteAllRows();
  while (!in->Eof()) {
    const std::string line = in->ReadLine();
    auto field = [&](int n) { return pf::NthFieldB(line, "\t", n); };
    window.MP_LogList(field(2), field(4), field(3), field(1), field(5), field(6));
  }
  list.SetScrollPosition(list.ListCount() - 1);
  list.SetVisible(true);
}

}  // namespace

void LogWindow::Layout() {
  pf::WindowFrame frame;
  frame.title = "Log";
  frame.width = 448;
  frame.height = 183;
  ApplyFrame(frame);
}

void LogWindow::CreateControls() {
  using namespace pf::layout;
  add<pf::TabPanel>("PagePanel1", {0, 0, 448, 183}, LTRB).pages(3);
  // The pages start below the row of tabs.
  pf::ListBox& list = add<pf::ListBox>("Listbox1", {0, 26, 448, 157}, LTRB).page("PagePanel1", 1);
  list.SetColumnCount(6);
  list.SetHasHeading(true);
  add<pf::TextArea>("EditField1", {0, 26, 448, 157}, LTRB).page("PagePanel1", 2);
}

void LogWindow::Event_Open() {
  myglobal::g_LogwindowCheck = true;
  PagePanel1->SetCaption(0, S_WindowText::LogWindow_DownloadHistory());
  PagePanel1->SetCaption(1, S_WindowText::LogWindow_ErrorLog());
  PagePanel1->SetCaption(2, S_WindowText::LogWindow_Free());
  Listbox1->SetHeading(0, S_WindowText::LogWindow_Result());
  Listbox1->SetHeading(1, S_WindowText::LogWindow_URL());
  Listbox1->SetHeading(2, S_WindowText::LogWindow_FileName());
  Listbox1->SetHeading(3, S_WindowText::LogWindow_Size());
  Listbox1->SetHeading(4, S_WindowText::LogWindow_TimeStamp());
  win_window::Event_Open();
}

bool LogWindow::Event_CancelClose(bool quitting) {
  myglobal::g_LogwindowCheck = false;
  prefa& p = myglobal::Pref;
  p.LogwindowLeft = Left();
  p.LogwindowTop = Top();
  p.LogwindowWidth = Width();
  p.LogwindowHeight = Height();
  EditField1->SetText("");
  Listbox1->DeleteAllRows();
  win_window::Event_CancelClose(quitting);
  return false;
}

void LogWindow::MP_LogList(const std::string& result, const std::string& url,
                           const std::string& fileName, const std::string& time,
                           const std::string& size, const std::string& comment) {
  Listbox1->AddRow({result, url, fileName, size, time, comment});
}

void LogWindow::MP_LogRead() {
  historyReads += historyReads.empty() ? "MP_LogRead" : ",MP_LogRead";
  ReadHistoryFile(*this, LogModule::MP_DayFileName());
}

void LogWindow::MP_LogRead2() {
  historyReads += historyReads.empty() ? "MP_LogRead2" : ",MP_LogRead2";
  pf::FolderItem logs = LogModule::MP_HistoryFolder(false);
  const std::string backup(LogModule::kBackupLogName);
  if (!logs.IsNil() && logs.Child(backup).Exists())
    ReadHistoryFile(*this, backup);
  else
    ReadHistoryFile(*this, LogModule::MP_DayFileName());
}
