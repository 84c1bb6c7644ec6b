#include "app/ClipboardTimer.h"

#include <exception>

#include "app/App.h"
#include "app/ClipboardFilter.h"
#include "app/DownloadWindowBase.h"
#include "app/IntakeRefusals.h"
#include "app/URLBatch.h"
#include "app/myglobal.h"
#include "platform/core/MsgBox.h"
#include "platform/text/Bytes.h"
#include "platform/text/MD5.h"
#include "platform/ui/Desktop.h"

namespace {
constexpr std::string_view kTickErrorText = "ClipboardURL登録エラー";
constexpr std::string_view kHandOverErrorText = "登録エラー";

// Queues the URL when the window is still open (it has its queue list) and shows it. The
// window is held while it works: a quit inside (from a message box, say) lets go of the
// module's own reference.
bool HandTo(pf::Ref<DownloadWindowBase> w, const std::string& url) {
  if (!w || !w->ListBox1.Exists()) return false;
  w->MP_ReadDownloadList(url, "", false);
  w->Show();
  return true;
}
}  // namespace

std::string ClipboardTimer::Normalized(std::string_view clipboardText) {
  return pf::Trim(URLBatch::Text(clipboardText));
}

bool ClipboardTimer::LooksLikeUrl(std::string_view text) {
  // The first eight characters, a UTF-8 character being one lead byte and its followers.
  std::size_t end = 0;
  for (int chars = 0; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && ++chars > 8) break;
  }
  // "https://" has its "p" one place further on.
  const std::string_view head = text.substr(0, end);
  return pf::InStr(head, "p://") > 0 || pf::InStr(head, "ps://") > 0;
}

void ClipboardTimer::Event_Action() {
  try {
    if (myglobal::Pref.ClipboardURL != 1) return;
    if (!pf::ClipboardHasText()) return;
    const std::string raw = pf::ClipboardText();
    if (raw.size() >= kMaxText) return;
    const std::string text = Normalized(raw);
    if (!LooksLikeUrl(text)) return;
    const std::string digest = pf::MD5(text);
    if (digest == myglobal::g_SaveClipboardURLhash) return;
    // Stored before the filter: a rejected text is not looked at again until another one
    // has been seen.
    myglobal::g_SaveClipboardURLhash = digest;
    const std::string url = myglobal::MG_ClipboardFilter(text);
    if (url.empty()) return;
    const int32_t target = myglobal::Pref.DLlistAddWindow;
    if (target == 0 || target == 1) MP_DLURLTouroku(url);
  } catch (const std::exception&) {
    pf::MsgBox(std::string(kTickErrorText));
  }
  pf::Timer::Event_Action();
}

void ClipboardTimer::MP_DLURLTouroku(const std::string& url) {
  // The watcher runs on a timer, in whatever loop: its refusals go to the notice.
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::Outside);
  try {
    // Without the start-up window the URL goes to the newest download window, so that the
    // watcher does not open one beside the window the first-run dialog or a saved list opened.
    const App* app = App::Get();
    if (app && HandTo(app->Downloader, url)) return;
    if (HandTo(myglobal::MG_NewestDownloadWindow(), url)) return;
    myglobal::MG_DownloadWindowItemToroku(url, "");
  } catch (const std::exception&) {
    pf::MsgBox(std::string(kHandOverErrorText));
  }
}
