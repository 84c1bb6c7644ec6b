// The top area's controls (URL field, download button, stop area, folder button, URL
// history) and the quick menu with its background mode.

#include "app/BrowserURL.h"
#include "app/EditCMenu.h"
#include "app/IntakeRefusals.h"
#include "app/S_Menu.h"
#include "app/S_WindowText.h"
#include "downloadwindow/DownloadWindow.h"
#include "http/URIed.h"
#include "platform/text/Bytes.h"
#include "platform/ui/Desktop.h"

bool DownloadWindow::EditField1_MouseDown(allEditfield& field, int, int) {
  return myglobal::MG_EditMenu(field, *EditCMenu1);
}

void DownloadWindow::EditField1_Open(allEditfield&) {}

// Several lines pasted or dropped into the URL field: the first (the field's own text when it
// had one) stays there without its blanks, the others are queued.
void DownloadWindow::EditField1_TextChange(allEditfield& field) {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  const std::string text = field.Text();
  const size_t end = text.find('\r');
  if (end == std::string::npos) return;
  field.SetText(pf::Trim(text.substr(0, end)));
  MP_ReadDownloadList(text.substr(end + 1), "", false);
}

bool DownloadWindow::StopCanvas_MouseDown(pf::Canvas&, int, int) {
  InfoDownloadSocket2->MP_Initialize();
  ChasingArrows1->SetVisible(false);
  return false;
}

void DownloadWindow::BevelButton6_Action(pf::BevelButton&) {
  MP_DLfolderOpen();
}

void DownloadWindow::PopupMenu1_Change(pf::PopupMenu& popup) {
  // The handler's own changes of the popup are no choice of a row.
  if (p_HistoryChanging) return;
  const int chosen = popup.ListIndex();
  if (chosen < 0) return;
  p_HistoryChanging = true;
  if (pf::ShiftKey()) {
    popup.RemoveRow(chosen);
  } else {
    EditField1->SetText(popup.List(chosen));
    EditField1->SetSelStart(static_cast<int>(EditField1->Text().size()));
  }
  popup.SetListIndex(-1);
  p_HistoryChanging = false;
  popup.SetEnabled(popup.ListCount() > 0);
}

// ---- Quick menu

void DownloadWindow::BevelButton7_Open(pf::BevelButton& button) {
  MP_QuickMenuRows(button);
}

void DownloadWindow::BevelButton7_Action(pf::BevelButton& button) {
  pf::Ref<DownloadWindow> keep = Self();
  const int row = button.MenuValue();
  MP_QuickMenu(row);
  if (BevelButton7.Exists()) MP_QuickMenuRows(*BevelButton7);
}

void DownloadWindow::MP_QuickMenuRows(pf::BevelButton& button) {
  namespace T = S_WindowText;
  button.DeleteAllRows();
  for (const std::string& row : {T::DownloadWindow_URLImport(), T::DownloadWindow_LinkImport(),
                                 T::DownloadWindow_URLTranslation(), T::DownloadWindow_URLEncode(),
                                 T::DownloadWindow_URLDecode(), T::DownloadWindow_CookieClear(),
                                 S_Menu::DownloadByBrowser()})
    button.AddRow(row);
  // Both read the browser's front page, which no Linux browser tells: dimmed, with the reason.
  for (int row : {0, 1}) {
    button.Row(row).SetEnabled(false);
    button.Row(row).SetHelpTag(T::DownloadWindow_Help_NoBrowserURL());
  }
}

void DownloadWindow::MP_QuickMenu(int row) {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  const auto browserURL = [] { return myglobal::MG_BrowserDownloadURL(); };
  switch (row) {
    case 0: {
      // A browser that tells no address leaves the field as the user typed it.
      const std::string u = browserURL();
      if (u.empty()) break;
      if (pf::ShiftKey())
        MP_ReadDownloadList(u, "", false);
      else
        EditField1->SetText(u);
      break;
    }
    case 1: {
      const std::string u = browserURL();
      if (!u.empty()) MP_HTTPGet(u);
      break;
    }
    case 2: {
      const std::string t = EditField1->Text();
      EditField1->SetText("");
      MP_ReadDownloadList(t, "", true);
      break;
    }
    case 3:
      EditField1->SetText(URIed::MG_URLencode_UTF8(EditField1->Text()));
      break;
    case 4:
      EditField1->SetText(URIed::MG_URLDecode(EditField1->Text()));
      break;
    case 5:
      MP_WindowCookieClear();
      break;
    // Only http, https and ftp URLs reach the desktop's URL handler, never a path.
    case 6:
      myglobal::MG_ShowURLInBrowser(EditField1->Text());
      break;
    default:
      break;
  }
}

void DownloadWindow::MP_BackgrowndMode(const std::string& text) {
  p_BackgroundMode = true;
  BackgroundTimer->SetPeriod(8000);
  BackgroundTimer->SetMode(pf::Timer::kSingle);
  MP_ReadDownloadList(text, "", true);
}
