// The text editor page: URL extraction into the list, emptying, and the export of the text.

#include <string_view>

#include "platform/core/MsgBox.h"
#include "platform/io/SaveFile.h"
#include "platform/io/StandardFolder.h"
#include "platform/ui/Dialogs.h"
#include "windows/scrap/ScrapWindow.h"

namespace {

bool EndsURL(unsigned char c) {
  switch (c) {
    case ' ':
    case '\r':
    case '\n':
    case '\t':
    case 11:
    case 23:
    case '"':
    case '>':
    case '<':
    case ')':
    case '(':
    case ',':
      return true;
    default:
      return c > 127;
  }
}

}  // namespace

void ScrapWindow::EditField2_Open(ContextTextArea& area) {
  area.URLencodeCheck = true;
  area.URLdecodeCheck = true;
}

bool ScrapWindow::EditField2_ConstructContextualMenu(ContextTextArea&, pf::MenuItem&, int, int) {
  return true;
}

bool ScrapWindow::EditField2_ContextualMenuAction(ContextTextArea&, pf::MenuItem&) {
  return true;
}

void ScrapWindow::PushButton1_Action(pf::PushButton&) {
  MP_URLlistUp(EditField2->Text());
  MP_KirikaeURLlist();
  pf::MsgBox("URL抽出完了");
}

void ScrapWindow::MP_URLlistUp(const std::string& text) {
  static constexpr std::string_view kMarker = "http://";
  // One pass: each search goes on from the byte that ended the last URL.
  size_t from = 0;
  p_urllistupcount = 0;
  while (true) {
    const size_t start = text.find(kMarker, from);
    if (start == std::string::npos) break;
    size_t end = start + kMarker.size();
    while (end < text.size() && !EndsURL(static_cast<unsigned char>(text[end]))) ++end;
    MP_AddDownloadItem(text.substr(start, end - start));
    from = end;
    p_urllistupcount = static_cast<int32_t>(end + 1);
  }
  p_urllistupcount = 0;
}

void ScrapWindow::BevelButton11_Action(pf::BevelButton&) {
  EditField2->SetText("");
}

void ScrapWindow::BevelButton3_Action(pf::BevelButton&) {
  const std::string text = EditField2->Text();
  if (text.empty()) return;
  const std::string path = pf::GetSaveFile({}, "GeneratedURL.txt", "Generated URL保存", this,
                                           pf::StandardFolder::Documents().NativePath());
  if (path.empty()) return;
  // Written beside the target and put in its place: a link at the chosen name is replaced,
  // never written through, and a failed write keeps what was there.
  pf::SaveFile out{pf::GetFolderItem(path)};
  bool ok = out.Open() && out.Write(text);
  if (ok) ok = out.Commit();
  if (!ok) {
    out.Cancel();
    pf::MsgBox("Error<BevelButton3_Action>");
  }
}
