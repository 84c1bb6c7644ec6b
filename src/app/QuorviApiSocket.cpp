#include "app/QuorviApiSocket.h"

#include <exception>
#include <string>

#include "app/IntakeRefusals.h"
#include "app/LogModule.h"
#include "app/myglobal.h"
#include "http/HeaderField.h"
#include "platform/core/MsgBox.h"
#include "platform/core/Post.h"
#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"

namespace {
constexpr std::string_view kUrlKey = "$URL";
constexpr std::string_view kRefererKey = "$REFERER";

// The value of the first `key`: the bytes after it up to the next "$", trimmed.
std::string Value(std::string_view message, std::string_view key) {
  return pf::Trim(pf::NthFieldB(pf::NthFieldB(message, key, 2), "$", 1));
}

}  // namespace

QuorviApiSocket::QuorviApiSocket() {
  idle_.SetPeriod(kIdleMs);
  // Silence is the peer's, not the loop's: a loop that was held up may run this timer in the
  // same turn as the bytes that came in time, so the end waits one turn for them.
  idle_.Action = [this] {
    pf::Post(
        idleCheck_,
        [this] {
          if (idle_.Mode() == pf::Timer::kOff && BytesAvailable() == 0) Finish(true);
        },
        "QuorviApiSocket");
  };
  deadline_.Action = [this] { Finish(false); };
}

void QuorviApiSocket::MP_Initialize() {
  try {
    Close();
    message_.clear();
    finished_ = false;
    idleCheck_.Renew();
    idle_.SetMode(pf::Timer::kOff);
    deadline_.SetMode(pf::Timer::kOff);
  } catch (const std::exception&) {
    pf::MsgBox("QuorviApiSocket Error<MP_Initialize>");
  }
}

QuorviApiSocket::Message QuorviApiSocket::Parse(std::string_view message) {
  Message m;
  if (message.empty() || message.front() != '$') return m;
  if (pf::InStrB(message, kUrlKey) == 0) return m;
  m.urls = pf::ReplaceAllB(Value(message, kUrlKey), ",", myglobal::CL);
  if (pf::InStrB(message, kRefererKey) > 0)
    m.referer = http::RefererValue(Value(message, kRefererKey));
  m.ok = !m.urls.empty();
  return m;
}

void QuorviApiSocket::MP_API(std::string_view message) {
  const Message m = Parse(message);
  // A sender is no window of the user's: what it cannot queue goes to the notice.
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::Outside);
  if (m.ok) myglobal::MG_DownloadWindowItemToroku(m.urls, m.referer);
}

void QuorviApiSocket::Event_Connected() {
  deadline_.SetPeriod(DeadlineMs);
  deadline_.SetMode(pf::Timer::kSingle);
}

void QuorviApiSocket::Event_DataAvailable() {
  if (finished_) return;
  message_ += ReadAll();
  if (message_.empty()) return;
  // Not a message at all: ignored, as the protocol says. Over the cap: nothing of it is
  // queued, and the error log says so, since the sender is told nothing.
  if (message_.front() != '$') return Finish(false);
  if (message_.size() > kMaxMessage) {
    LogModule::MG_ErrorLogPrint("System Error - QuorviApiSocket<Read> a local API message over " +
                                std::to_string(kMaxMessage >> 20) +
                                " MiB was dropped: nothing of it was queued");
    return Finish(false);
  }
  idle_.SetMode(pf::Timer::kSingle);  // restarts the idle wait
}

// The peer's orderly close ends the message; a reset or any other failure loses it.
void QuorviApiSocket::Event_Error() {
  if (finished_) return;
  Finish(LastErrorCode() == pf::kSocketLostConnection);
}

void QuorviApiSocket::Finish(bool deliver) {
  if (finished_) return;
  finished_ = true;
  idleCheck_.Renew();
  idle_.SetMode(pf::Timer::kOff);
  deadline_.SetMode(pf::Timer::kOff);
  const std::string message = std::move(message_);
  message_.clear();
  // The sender is let go only once what it sent is queued and on disk (a sender that waits
  // for the close may take it as taken); closed whatever the intake does, a failure in it
  // (dropped silently) included.
  struct Closing {
    QuorviApiSocket& socket;
    ~Closing() { socket.Close(); }
  } closing{*this};
  if (!deliver) return;
  try {
    MP_API(message);
  } catch (const std::exception&) {
  }
}
