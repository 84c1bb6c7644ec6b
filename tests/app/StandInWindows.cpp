#include "StandInWindows.h"

#include "app/myglobal.h"
#include "platform/ui/Window.h"

void RecordingLogWindow::Layout() {
  pf::WindowFrame frame;
  frame.width = 448;
  frame.height = 183;
  ApplyFrame(frame);
}

void RecordingLogWindow::CreateControls() {
  using namespace pf::layout;
  add<pf::TabPanel>("PagePanel1", {0, 0, 448, 183}, LTRB).pages(3);
  add<pf::ListBox>("Listbox1", {0, 26, 448, 157}, LTRB).page("PagePanel1", 1).columns(6);
  add<pf::TextArea>("EditField1", {0, 26, 448, 157}, LTRB).page("PagePanel1", 2);
}

void RecordingLogWindow::Event_Open() {
  myglobal::g_LogwindowCheck = true;
}

bool RecordingLogWindow::Event_CancelClose(bool) {
  myglobal::g_LogwindowCheck = false;
  prefa& p = myglobal::Pref;
  p.LogwindowLeft = Left();
  p.LogwindowTop = Top();
  p.LogwindowWidth = Width();
  p.LogwindowHeight = Height();
  return false;
}

void RecordingLogWindow::MP_LogList(const std::string& result, const std::string& url,
                                    const std::string& fileName, const std::string& time,
                                    const std::string& size, const std::string& comment) {
  rows.push_back({result, url, fileName, time, size, comment});
  Listbox1->AddRow({result, url, fileName, size, time, comment});
}

void RecordingLogWindow::MP_LogRead() {
  historyReads += historyReads.empty() ? "MP_LogRead" : ",MP_LogRead";
}

void RecordingLogWindow::MP_LogRead2() {
  historyReads += historyReads.empty() ? "MP_LogRead2" : ",MP_LogRead2";
}

void RecordingLogWindow::MP_print(const std::string& text) {
  printed.push_back(text);
}

void BareAboutWindow::Layout() {
  pf::WindowFrame frame;
  frame.width = 376;
  frame.height = 155;
  frame.resizable = false;
  frame.menuBar = false;
  ApplyFrame(frame);
}

void StandInDropWindow::Layout() {
  pf::WindowFrame frame;
  frame.width = 40;
  frame.height = 40;
  frame.kind = pf::FrameKind::GlobalFloating;
  frame.resizable = false;
  frame.menuBar = false;
  ApplyFrame(frame);
}

void StandInDropWindow::Event_Open() {
  myglobal::g_DropWindowCheck[0] = true;
}

bool StandInDropWindow::Event_CancelClose(bool) {
  myglobal::g_DropWindowCheck[0] = false;
  prefa& p = myglobal::Pref;
  p.DropWindowLeft = Left();
  p.DropWindowTop = Top();
  p.DropWindowWidth = Width();
  p.DropWindowHeight = Height();
  return false;
}

void StandInScrapWindow::Layout() {
  pf::WindowFrame frame;
  frame.width = 519;
  frame.height = 369;
  frame.minWidth = 400;
  frame.minHeight = 350;
  ApplyFrame(frame);
}

bool StandInScrapWindow::Event_CancelClose(bool) {
  prefa& p = myglobal::Pref;
  p.ScrapWindowTop = Top();
  p.ScrapWindowLeft = Left();
  p.ScrapWindowWidth = Width();
  p.ScrapWindowHeight = Height();
  return false;
}

namespace {
const bool installed = [] {
  LogWindowBase::SetFactory([] { return pf::NewWindow<RecordingLogWindow>(); });
  AboutWindowBase::SetFactory([] { return pf::NewWindow<BareAboutWindow>(); });
  DropWindowBase::SetFactory([] { return pf::NewWindow<StandInDropWindow>(); });
  ScrapWindowBase::SetFactory([] { return pf::NewWindow<StandInScrapWindow>(); });
  return true;
}();
}  // namespace
