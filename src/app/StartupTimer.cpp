#include "app/StartupTimer.h"

#include "app/StartUpPrefWindow.h"
#include "app/applemenu.h"

void StartupTimer::Event_Action() {
  applemenu::Shared()->Hide();
  StartUpPrefWindow::Shared()->ShowModal();  // returns once the dialog has closed
  applemenu::Shared()->Close();
}
