#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/WindowMaker.h"
#include "app/win_window.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/ListBox.h"

// A download window as the application shell sees it: its queue list, its number, its place
// in the registry, and the two calls that fill it.
//
// Minimal form until the download window's own library replaces it (through SetFactory): a
// bare frame with the queue list ListBox1 that keeps the registry and the module state the
// way the full window does (numbered and registered on Open, out of the registry with its
// geometry stored on CancelClose) and records what it is handed.
class DownloadWindow : public win_window, public WindowMaker<DownloadWindow> {
 public:
  // The queue list; absent once the window has closed, which is how holders of a window
  // reference tell that it is still open.
  PF_CONTROL(pf::ListBox, ListBox1);

  // A URLBatchText for the queue. The minimal window records the call and lists each
  // non-empty, trimmed line in ListBox1.
  virtual void MP_ReadDownloadList(const std::string& text, const std::string& referer,
                                   bool translateNow);
  // Restores the saved queue "SDLlist_" + number and deletes the file. The minimal window
  // records the call and deletes the file.
  virtual void MP_ListRead(const std::string& number);

  int32_t p_SDLwindowCount = 0;  // the window's number in this run, from 1
  int32_t p_WindowIndex = 0;     // its index in myglobal::g_DownloaderS

  // What the minimal window was handed, in order.
  struct Batch {
    std::string text;
    std::string referer;
    bool translateNow = false;
  };
  const std::vector<Batch>& ReceivedBatches() const { return batches_; }
  const std::vector<std::string>& ListReadNumbers() const { return listReads_; }

 protected:
  void Layout() override;
  void CreateControls() override;
  // Numbers and registers the window and makes it the active one.
  void Event_Open() override;
  void Event_Activate() override;
  // Leaves the registry and stores the geometry; never keeps the window open.
  bool Event_CancelClose(bool quitting) override;
  // Drops the module's references to this window.
  void Event_Close() override;

 private:
  std::vector<Batch> batches_;
  std::vector<std::string> listReads_;
};
