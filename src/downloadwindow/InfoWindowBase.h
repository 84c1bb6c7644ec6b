#pragma once

#include <memory>
#include <string>

#include "app/WindowMaker.h"
#include "app/win_window.h"

class DownloadWindow;

// The information window as the download window sees it: a sheet that shows one probe
// result and may put the probed URL into its owner's current item. The window lives above
// this library and puts its class in through SetFactory; until then New() makes none and
// a probe result is shown nowhere.
class InfoWindowBase : public win_window, public WindowMaker<InfoWindowBase> {
 public:
  // The owner, held weakly: a download window closed first leaves nothing dangling, and the
  // sheet keeps no window alive. Cleared when the sheet closes.
  std::weak_ptr<DownloadWindow> p_Window;

  // Fills the URL field, the status, file name and size lines and the header area.
  virtual void MP_SetProbe(const std::string& url, const std::string& statusText,
                           const std::string& fileName, const std::string& sizeText,
                           const std::string& headerText) = 0;
};
