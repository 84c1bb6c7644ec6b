// The browser button: its icon follows the chosen browser. (The link-import fetch comes with
// the page fetchers.)
#include "app/BundleResources.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"

void DownloadWindow::MP_Browser() {
  // A value outside the nine browsers leaves the icon as it is.
  if (const auto icon = Bundle::BrowserIcon(myglobal::Pref.DefaultBrowser)) {
    BevelButton7->SetIcon(icon);
  }
}
