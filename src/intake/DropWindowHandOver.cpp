// The drop window's hand-over: which download window a drop goes to, and how.

#include <exception>

#include "app/DownloadWindowBase.h"
#include "app/IntakeRefusals.h"
#include "app/URLBatch.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "intake/DropWindow.h"
#include "platform/core/MsgBox.h"
#include "platform/io/FolderItem.h"
#include "platform/io/TextInputStream.h"
#include "platform/text/Bytes.h"
#include "platform/ui/Desktop.h"

namespace {
// A dropped file's text, its lines joined by CR; nothing for a file that cannot be read.
std::string FileText(const std::string& path) {
  pf::FolderItem file(path);
  if (!file || file.Directory()) return {};
  auto in = pf::TextInputStream::Open(file);
  if (!in) return {};
  std::string text;
  while (!in->Eof()) {
    if (!text.empty()) text += '\r';
    text += in->ReadLine();
  }
  in->Close();
  return text;
}
}  // namespace

std::vector<std::string> DropWindow::DroppedTexts(pf::DragItem& item) {
  std::vector<std::string> texts;
  if (item.TextAvailable()) texts.push_back(URLBatch::Text(item.Text()));
  for (const std::string& path : item.FolderItems()) {
    std::string text = FileText(path);
    // A file without text adds no entry and does not stop the files after it.
    if (!text.empty()) texts.push_back(URLBatch::Text(text));
  }
  return texts;
}

std::shared_ptr<DownloadWindow> DropWindow::NewDownloadWindow(bool hidden) {
  pf::Ref<DownloadWindowBase> w = DownloadWindowBase::New();
  if (hidden && w) w->Hide();
  return w.As<DownloadWindow>().Shared();
}

void DropWindow::Event_DropObject(pf::DragItem& item, int) {
  if (p_DropCheck) return;
  // Set before the hand-over starts, so a further drop during the same visit is ignored;
  // Canvas1_MouseExit clears the flag.
  p_DropCheck = true;
  if (!p_EnterCheck[0]) return;
  try {
    HandOver(item);
  } catch (const std::exception&) {
    pf::MsgBox("DropWindow Error<Event_DropObject>");
  }
}

void DropWindow::HandOver(pf::DragItem& item) {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  const prefa& p = myglobal::Pref;
  if (p.DownloadByBrowser == 1) {
    // In browser mode the window stays hidden and takes just the first text, or an empty string
    // when the drop held none.
    auto w = NewDownloadWindow(true);
    const std::vector<std::string> texts = DroppedTexts(item);
    if (w) w->MP_BackgrowndMode(texts.empty() ? std::string() : texts.front());
    return;
  }
  std::shared_ptr<DownloadWindow> w;
  // The active window is reused unless the preference asks for a new one; if there is none to
  // reuse, a new one is opened as well.
  if (p.DropNewOpenWindow != 1) {
    w = myglobal::g_ActiveDWindowS.As<DownloadWindow>().Shared();
  }
  if (!w) w = NewDownloadWindow(false);
  if (!w) return;
  // The texts are all read before the first is handed over. Since w shares ownership, the window
  // object outlives a close during the loop.
  for (const std::string& text : DroppedTexts(item)) {
    // A window that an earlier text closed takes nothing more.
    if (!w->ListBox1.Exists()) return;
    // With Shift held, the text is put into the edit field instead of being read as a download
    // list.
    if (pf::ShiftKey()) {
      w->EditField1->SetText(text);
    } else {
      w->MP_ReadDownloadList(text, "", false);
    }
  }
}
