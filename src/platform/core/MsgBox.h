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
