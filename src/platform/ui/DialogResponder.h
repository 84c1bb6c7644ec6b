#pragma once

#include <deque>
#include <string>
#include <vector>

namespace pf {

// A question the layer would ask the user with a dialog or a pop-up menu.
struct DialogRequest {
  std::string kind;  // "MsgBox", "OpenFile", "SaveAs", "SelectFolder", "PopupMenu"
  std::string title;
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
// from the queue, first in first out, except message boxes, which are only logged; with the
// queue empty every request is cancelled. Responders nest; the newest answers.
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

  static DialogResponder* Current();
  DialogAnswer Answer(const DialogRequest& request);

 private:
  DialogResponder* previous_;
  std::deque<DialogAnswer> queue_;
  std::vector<DialogRequest> log_;
};

}  // namespace pf
