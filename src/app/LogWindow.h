#pragma once

#include <string>

#include "app/WindowMaker.h"
#include "app/win_window.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TabPanel.h"
#include "platform/ui/TextArea.h"

// The log window, one shared instance (LogWindow::Shared()), visible at once: page 0 the
// download history (Listbox1), page 1 the error log (EditField1), page 2 free text.
//
// Minimal form until the log and information windows' subsystem replaces it. Every history
// row, the writer's and the readers', goes through MP_LogList, so a window that marks rows
// (failures in red, say) overrides only that.
class LogWindow : public win_window, public WindowMaker<LogWindow> {
 public:
  PF_CONTROL(pf::TabPanel, PagePanel1);
  PF_CONTROL(pf::ListBox, Listbox1);
  PF_CONTROL(pf::TextArea, EditField1);

  // Adds one row at the end of the history list; the columns are result, URL, file name,
  // size, time, comment.
  virtual void MP_LogList(const std::string& result, const std::string& url,
                          const std::string& fileName, const std::string& time,
                          const std::string& size, const std::string& comment);
  // Fills the history list from today's day file.
  virtual void MP_LogRead();
  // The same from "backuplog.txt", else today's day file.
  virtual void MP_LogRead2();

  // The readers that ran, in order ("MP_LogRead", "MP_LogRead2").
  std::string historyReads;

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;
};
