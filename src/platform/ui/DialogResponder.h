#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace pf {

// A question the layer would ask the user with a dialog or a pop-up menu.
struct DialogRequest {
  std::string kind;    // "MsgBox", "Notice", "OpenFile", "SaveAs", "SelectFolder", "PopupMenu"
  std::string title;   // a notice's topic
  std::string prompt;  // message text, or the folder chooser's prompt
  std::string startFolder;
  std::string defaultName;
  std::vector<std::string> choices;  // pop-up rows, file type filters
  std::string acceptCaption;         // the folder chooser's action button, "" for Qt's own
};

struct DialogAnswer {
  bool ok = true;      // false: cancelled
  std::string path;    // the chosen file or folder
  std::string choice;  // the chosen pop-up row's text

  static DialogAnswer Cancel() { return {false, {}, {}}; }
  static DialogAnswer Path(std::string p) { return {true, std::move(p), {}}; }
  static DialogAnswer Choose(std::string text) { return {true, {}, std::move(text)}; }
};

// While one exists, no dialog or pop-up menu is shown: each request is logged and answered
// from the queue, first in first out, except message boxes and notices, which are only logged;
// with the queue empty every request is cancelled. A notice stands until CloseNotices.
// Responders nest; the newest answers.
class DialogResponder {
 public:
  DialogResponder();
  ~DialogResponder();
  DialogResponder(const DialogResponder&) = delete;
  DialogResponder& operator=(const DialogResponder&) = delete;

  void Push(DialogAnswer answer) { queue_.push_back(std::move(answer)); }
  const std::vector<DialogRequest>& Log() const { return log_; }
  size_t Pending() const { return queue_.size(); }
  // The texts of the logged message boxes.
  std::vector<std::string> Messages() const;
  // The texts of the logged notices, each as it was shown (a standing one's growing text too).
  std::vector<std::string> Notices() const;
  bool NoticeStanding(const std::string& topic) const { return standing_.count(topic) > 0; }
  // As if the user clicked every standing notice's OK.
  void CloseNotices() { standing_.clear(); }

  static DialogResponder* Current();
  DialogAnswer Answer(const DialogRequest& request);

 private:
  DialogResponder* previous_;
  std::deque<DialogAnswer> queue_;
  std::vector<DialogRequest> log_;
  std::set<std::string> standing_;
};

}  // namespace pf
