#pragma once

#include <cstdint>
#include <string>

#include "app/SelListBox.h"
#include "app/WindowMaker.h"
#include "app/win_window.h"
#include "platform/ui/ControlRef.h"

// A download window as the application shell sees it: its queue list, its number, its place
// in the registry, and the two calls that fill it. The window itself lives above the shell
// and puts its class in through SetFactory; until then New() makes no window.
class DownloadWindowBase : public win_window, public WindowMaker<DownloadWindowBase> {
 public:
  // The queue list; absent once the window has closed, which is how holders of a window
  // reference tell that it is still open.
  PF_CONTROL(SelListBox, ListBox1);

  // Entry point of every URL intake: a URLBatchText, its referer, translate at once.
  virtual void MP_ReadDownloadList(const std::string& text, const std::string& referer,
                                   bool translateNow) = 0;
  // Restores the saved queue "SDLlist_" + number and deletes the file. The window shows
  // itself once the list's first slice has told its place.
  virtual void MP_ListRead(const std::string& number) = 0;

  int32_t p_SDLwindowCount = 0;  // the window's number in this run, from 1
  int32_t p_WindowIndex = 0;     // its index in myglobal::g_DownloaderS
  // The first window made since start-up by an opener that marks it; written, never read.
  bool p_FirstSetupCheck = false;
};
