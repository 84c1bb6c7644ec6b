// The download button: starts the queue or stops the running download.
#include "app/BrowserURL.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/text/Bytes.h"
#include "platform/ui/Desktop.h"

namespace {

// Only web addresses go to the desktop's URL handler, never a path or another scheme.
bool IsWebAddress(const std::string& url) {
  for (const char* scheme : {"http://", "https://", "ftp://"})
    if (pf::TextEq(url.substr(0, std::string(scheme).size()), scheme)) return true;
  return false;
}

}  // namespace

void DownloadWindow::PushButton1_Action(pf::PushButton&) {
  if (pf::OptionKey()) {
    const std::string url = EditField1->Text();
    if (IsWebAddress(url)) myglobal::MG_ShowURLInBrowser(url);
    return;
  }
  MP_StartPush(true);
}
