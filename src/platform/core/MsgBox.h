#pragma once

#include <functional>
#include <string>

namespace pf {

// Where message boxes go. The default writes to stderr; the UI layer installs a dialog,
// tests install a recorder.
using MsgBoxSink = std::function<void(const std::string& text)>;

// Shows `text` through the installed sink.
void MsgBox(const std::string& text);

// Installs `sink` (an empty one restores the default) and returns the one it replaces.
MsgBoxSink SetMsgBoxSink(MsgBoxSink sink);

// A notice: a message that waits for nobody, so that what comes from outside any window never
// holds the event loop. While the notice of `topic` stands, a later one replaces its text.
// The UI layer shows it in a box of its own; without one it goes to the message box sink,
// and none stands.
struct NoticeSink {
  std::function<void(const std::string& topic, const std::string& text)> show;
  std::function<bool(const std::string& topic)> standing;
};
void Notice(const std::string& topic, const std::string& text);
// True while the notice of `topic` is still shown (its OK not yet clicked).
bool NoticeStanding(const std::string& topic);
// Installs `sink` (an empty one restores the default) and returns the one it replaces.
NoticeSink SetNoticeSink(NoticeSink sink);

// Installs a sink for the lifetime of the object, then puts the previous one back.
class ScopedMsgBoxSink {
 public:
  explicit ScopedMsgBoxSink(MsgBoxSink sink) : previous_(SetMsgBoxSink(std::move(sink))) {}
  ~ScopedMsgBoxSink() { SetMsgBoxSink(std::move(previous_)); }
  ScopedMsgBoxSink(const ScopedMsgBoxSink&) = delete;
  ScopedMsgBoxSink& operator=(const ScopedMsgBoxSink&) = delete;

 private:
  MsgBoxSink previous_;
};

}  // namespace pf
