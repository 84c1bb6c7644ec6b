#pragma once

#include <cstdint>
#include <string>

#include "app/LogWindowBase.h"
#include "links/ContextTextArea.h"
#include "platform/core/Timer.h"
#include "platform/io/FolderItem.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MenuItem.h"

// The log window, one instance (LogWindowBase::Shared()): the download history, the error
// log of this run and free debug text on three tabs. Opened, switched and closed by the two
// log menu commands; filled while open by the history and error-log writers and MP_print.
class LogWindow : public LogWindowBase {
 public:
  // Puts this class into the shell's factory.
  static void Install();

  // The window's timer, of its own small class that knows its index and its window; nothing
  // switches it on.
  class WindowTimer : public pf::Timer {
   public:
    int32_t Index = -1;
    pf::Window* Window() const { return ownerWindow_; }
    void Attach(pf::Window& window, int32_t index);

   private:
    pf::Window* ownerWindow_ = nullptr;  // the window owns the timer and outlives it
  };

  PF_CONTROL(ContextTextArea, ContextTextArea1);
  WindowTimer Timer1;

  // Appends the text, or the decimal text of n, and myglobal::CL to the free-text page.
  void MP_print(const std::string& text) override;
  void MP_print(int32_t n);
  // Fills the history list from today's day file; a missing folder, "logs" or file leaves
  // the list as it is.
  void MP_LogRead() override;
  // The same from "backuplog.txt"; without that file (but with "logs") from the day file.
  void MP_LogRead2() override;
  // Appends one row: result, URL, file name, size, time, comment, as plain text and with
  // every URL's user:password@ left out.
  void MP_LogList(const std::string& result, const std::string& url, const std::string& fileName,
                  const std::string& time, const std::string& size,
                  const std::string& comment) override;

  // Row colours.
  static constexpr uint32_t kStripeColor = 0xEDF3FE;
  static constexpr uint32_t kErrorTextColor = 0xDD0000;

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;

  // The day name: year, two-digit month and day (the writers' rule).
  std::string MP_SaveTime() const;
  // The decimal text of n, with a "0" in front when it is one character long.
  std::string MP_zeroset(int32_t n) const;

 private:
  // Steps 1 to 6 of a reading, from the file `name` in "logs"; with `dayFileFallback`, a
  // missing file is replaced by today's day file.
  void ReadHistory(const std::string& name, bool dayFileFallback);
  void ReadHistoryLines(const pf::FolderItem& file);

  bool Listbox1_CellBackgroundPaint(pf::ListBox& list, pf::Graphics& g, int row, int column);
  void Listbox1_DoubleClick(pf::ListBox& list);
  void Listbox1_Open(pf::ListBox& list);
  bool Listbox1_CellTextPaint(pf::ListBox& list, pf::Graphics& g, int row, int column, int x,
                              int y);
  bool Listbox1_ConstructContextualMenu(pf::ListBox& list, pf::MenuItem& base, int x, int y);
  bool Listbox1_ContextualMenuAction(pf::ListBox& list, pf::MenuItem& chosen);
  void EditField1_Open(pf::TextArea& area);
  bool EditField1_ConstructContextualMenu(pf::TextArea& area, pf::MenuItem& base, int x, int y);
  bool EditField1_ContextualMenuAction(pf::TextArea& area, pf::MenuItem& chosen);
  bool ContextTextArea1_ContextualMenuAction(pf::TextArea& area, pf::MenuItem& chosen);
  bool ContextTextArea1_ConstructContextualMenu(pf::TextArea& area, pf::MenuItem& base, int x,
                                                int y);
  void Timer1_Action();
};
