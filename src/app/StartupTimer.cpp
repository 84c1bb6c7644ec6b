#include "app/StartupTimer.h"

#include "app/AboutWindowBase.h"
#include "app/App.h"
#include "app/StartUpPrefWindow.h"

// The about window is reached afresh each time: the user may have closed it by a click
// before the timer fired, and no about window must stay open after the dialog.
void StartupTimer::Event_Action() {
  if (auto about = AboutWindowBase::Shared()) about->Hide();
  StartUpPrefWindow::Shared()->ShowModal();  // returns once the dialog has closed
  if (auto about = AboutWindowBase::Open()) about->Close();
  if (App* app = App::Get()) app->MP_FirstRunAnswered();
}
