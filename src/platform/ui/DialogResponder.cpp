/*
 * Answers dialog requests from a prepared queue; responders form a stack through previous_ with
 * g_current at its top, so they must be destroyed in the reverse order of their creation.
 */
#include "platform/ui/DialogResponder.h"

namespace pf {
namespace {
DialogResponder* g_current = nullptr;
}  // namespace

DialogResponder::DialogResponder() : previous_(g_current) {
  g_current = this;
}

DialogResponder::~DialogResponder() {
  g_current = previous_;
}

DialogResponder* DialogResponder::Current() {
  return g_current;
}

std::vector<std::string> DialogResponder::Messages() const {
  std::vector<std::string> out;
  for (const auto& r : log_)
    if (r.kind == "MsgBox") out.push_back(r.prompt);
  return out;
}

std::vector<std::string> DialogResponder::Notices() const {
  std::vector<std::string> out;
  for (const auto& r : log_)
    if (r.kind == "Notice") out.push_back(r.prompt);
  return out;
}

// Logs first, so a request cancelled for lack of an answer still shows in Log(). With A and B
// queued, OpenFile, MsgBox and SaveAs get A, a default answer and B.
DialogAnswer DialogResponder::Answer(const DialogRequest& request) {
  log_.push_back(request);
  if (request.kind == "Notice") {
    standing_.insert(request.title);
    return {};
  }
  // A message box has one button: it is logged, never answered from the queue.
  if (request.kind == "MsgBox") return {};
  if (queue_.empty()) return request.kind == "MsgBox" ? DialogAnswer{} : DialogAnswer::Cancel();
  DialogAnswer a = std::move(queue_.front());
  queue_.pop_front();
  return a;
}

}  // namespace pf
