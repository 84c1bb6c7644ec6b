#pragma once

#include <string>

#include "app/WindowMaker.h"
#include "app/win_window.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TabPanel.h"
#include "platform/ui/TextArea.h"

// The log window as the application shell and the writers see it: page 0 the download
// history (Listbox1), page 1 the error log (EditField1), page 2 free text. The window lives
// above the shell and puts its class in through SetFactory; until then New() makes no
// window, and every writer leaves its line in the files and in myglobal::g_ErrorLog only.
class LogWindowBase : public win_window, public WindowMaker<LogWindowBase> {
 public:
  PF_CONTROL(pf::TabPanel, PagePanel1);
  PF_CONTROL(pf::ListBox, Listbox1);
  PF_CONTROL(pf::TextArea, EditField1);

  // Adds one row at the end of the history list; the columns are result, URL, file name,
  // size, time, comment.
  virtual void MP_LogList(const std::string& result, const std::string& url,
                          const std::string& fileName, const std::string& time,
                          const std::string& size, const std::string& comment) = 0;
  // Fills the history list from today's day file.
  virtual void MP_LogRead() = 0;
  // The same from "backuplog.txt", else today's day file.
  virtual void MP_LogRead2() = 0;
  // Appends the text and myglobal::CL to the free-text page.
  virtual void MP_print(const std::string& text) = 0;
};
