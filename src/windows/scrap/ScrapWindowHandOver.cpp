// "URL登録": the list's URLs go to the start-up download window while it is open and idle of
// waiting items, else to a new download window.

#include <exception>
#include <memory>
#include <stdexcept>

#include "app/App.h"
#include "app/DownloadWindowBase.h"
#include "app/IntakeRefusals.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/core/MsgBox.h"
#include "windows/scrap/ScrapWindow.h"

void ScrapWindow::BevelButton9_Action(pf::BevelButton&) {
  if (ListBox1->ListCount() > 0) MP_DLURLTouroku();
}

void ScrapWindow::MP_DLURLTouroku() {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  try {
    std::shared_ptr<DownloadWindow> target;
    if (const App* app = App::Get()) {
      const pf::Ref<DownloadWindowBase>& d = app->Downloader;
      if (d && d->ListBox1.Exists() && d->ListBox1->ListCount() == 0)
        target = d.As<DownloadWindow>().Shared();
    }
    if (!target) target = DownloadWindowBase::New().As<DownloadWindow>().Shared();
    if (!target) throw std::runtime_error("no download window");
    for (int row = 0; row < ListBox1->ListCount(); ++row)
      target->MP_ReadDownloadList(ListBox1->Cell(row, 0), "", false);
    target->Show();
    if (myglobal::Pref.AutoDL == 1 && !target->MP_QueueRunning()) target->MP_AutoStart();
  } catch (const std::exception&) {
    pf::MsgBox("登録エラー");
  }
}
