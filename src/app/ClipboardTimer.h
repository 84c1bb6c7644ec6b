#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Timer.h"

// The clipboard watcher (myglobal::g_ClipboardTimer): while Pref.ClipboardURL is 1, each tick
// takes a new clipboard text that starts like a URL, cuts it to its first line, passes it
// through the clipboard's filter set and queues it in App.Downloader while that window is
// open, else in the newest download window, else in one opened for it.
// The preferences switch its mode between 0 (off) and 2 (every Period ms).
class ClipboardTimer : public pf::Timer {
 public:
  // Texts of this many bytes or more are not looked at.
  static constexpr std::size_t kMaxText = 1024;

  // One tick; a failure is shown ("ClipboardURL登録エラー") and the watcher ticks on.
  void Event_Action() override;

  // The text a tick examines: line ends of any kind become CR (LF and CR LF text is split
  // into lines as CR text is), white space at both ends removed.
  static std::string Normalized(std::string_view clipboardText);
  // Whether one of the first eight characters starts "p://" or "ps://" (letter case ignored).
  static bool LooksLikeUrl(std::string_view text);

 protected:
  // Hands one URL over; a failure is shown ("登録エラー").
  void MP_DLURLTouroku(const std::string& url);
};
