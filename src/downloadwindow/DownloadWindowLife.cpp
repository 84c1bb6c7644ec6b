// The download window's life: construction, opening, activation and closing.

#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"

DownloadWindow::DownloadWindow() = default;
DownloadWindow::~DownloadWindow() = default;

void DownloadWindow::Install() {
  DownloadWindowBase::SetFactory([] { return pf::NewWindow<DownloadWindow>(); });
}

pf::Ref<DownloadWindow> DownloadWindow::Self() {
  return pf::Ref<DownloadWindow>(std::static_pointer_cast<DownloadWindow>(shared_from_this()));
}

void DownloadWindow::Event_Open() {
  ++myglobal::g_SDLwindowCount;
  p_SDLwindowCount = myglobal::g_SDLwindowCount;
  p_WindowIndex = myglobal::MG_DownloadWindowToroku(Self());
  p_ListInfo = std::make_shared<pf::DictionaryOf<std::string>>();
  p_WindowWidth = Width();
  for (int k = 0; k < SpeedDownloadSocket1.Count; ++k) SpeedDownloadSocket1(k).ID = k;
  myglobal::g_ActiveDWindowS = Self();
  win_window::Event_Open();
}

void DownloadWindow::Event_Activate() {
  myglobal::g_ActiveDWindowS = Self();
  pf::Window::Event_Activate();
}

bool DownloadWindow::Event_CancelClose(bool quitting) {
  MP_Stop();
  myglobal::MG_DownloadWindowS_Nil(this);
  myglobal::Pref.DownloadWindowTop = Top();
  myglobal::Pref.DownloadWindowLeft = Left();
  myglobal::Pref.DownloadWindowWidth = Width();
  myglobal::Pref.DownloadWindowHeight = Height();
  myglobal::MG_DownloadWindowSakujo(this, p_WindowIndex);
  win_window::Event_CancelClose(quitting);
  return false;  // never refuses
}

void DownloadWindow::Event_Close() {
  if (myglobal::g_ActiveDWindowS.get() == this) myglobal::g_ActiveDWindowS.Reset();
  if (myglobal::g_ClipBoardDLwindow.get() == this) myglobal::g_ClipBoardDLwindow.Reset();
  pf::Window::Event_Close();
}
