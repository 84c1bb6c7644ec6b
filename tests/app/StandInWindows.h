#pragma once

#include <string>
#include <vector>

#include "app/AboutWindowBase.h"
#include "app/DropWindowBase.h"
#include "app/LogWindowBase.h"
#include "app/ScrapWindowBase.h"

// The log window of the shell's tests: the three pages with the history list and the
// error-log area, the open flag and the stored geometry as the real window keeps them, and a
// record of the readers asked for and the rows and texts handed in. Linking this file
// installs it, and a bare about window, as the shell's.
class RecordingLogWindow : public LogWindowBase {
 public:
  void MP_LogList(const std::string& result, const std::string& url, const std::string& fileName,
                  const std::string& time, const std::string& size,
                  const std::string& comment) override;
  void MP_LogRead() override;
  void MP_LogRead2() override;
  void MP_print(const std::string& text) override;

  // The readers that ran, in order ("MP_LogRead", "MP_LogRead2").
  std::string historyReads;
  // Every row handed to MP_LogList: result, URL, file name, time, size, comment.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> printed;

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;
};

// An empty about window.
class BareAboutWindow : public AboutWindowBase {
 protected:
  void Layout() override;
};

// A drop window that keeps the open flag and stores its geometry as the real one does.
class StandInDropWindow : public DropWindowBase {
 protected:
  void Layout() override;
  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;
};

// A scrap window of the layout's size that stores its geometry on close as the real one does.
class StandInScrapWindow : public ScrapWindowBase {
 public:
  void MP_EditorPageWith(const std::string& text) override { editorText = text; }
  std::string editorText;

 protected:
  void Layout() override;
  bool Event_CancelClose(bool quitting) override;
};
