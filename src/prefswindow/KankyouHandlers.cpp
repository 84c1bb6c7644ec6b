// The page handlers: the enable chains (a dependent control follows its master only here,
// also while the window opens), the labels that show a choice, and the folder and file
// choosers.

#include "platform/io/FolderItem.h"
#include "platform/io/StandardFolder.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Pref.h"
#include "prefswindow/Kankyou.h"

namespace {

// The opening code writes this same prefix as a literal for both folder labels, so a change here
// has to be made there too.
constexpr const char* kPlace = "場所:";

// Equal length is checked first, so b[i] stays in range for every i of a. Both sides are folded
// before the compare, so letter case does not matter.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (pf::detail::FoldAscii(a[i]) != pf::detail::FoldAscii(b[i])) return false;
  return true;
}

}  // namespace

// ---- Page 1 -------------------------------------------------------------------------------

void Kankyou::CheckBox60_Action(pf::CheckBox& box) {
  // Only the enabled state follows. The tick of CheckBox61 is left alone, so turning the master
  // off and on again brings back the same choice.
  CheckBox61->SetEnabled(box.Value());
}
void Kankyou::CheckBox45_Action(pf::CheckBox& box) {
  // LoadDownloadPage also calls this directly after setting the box, so the group is put right
  // even when that value did not change.
  GroupBox40->SetEnabled(box.Value());
}
void Kankyou::CheckBox7_Action(pf::CheckBox& box) {
  PopupMenu8->SetEnabled(box.Value());
}
void Kankyou::CheckBox67_Action(pf::CheckBox& box) {
  CheckBox79->SetEnabled(box.Value());
}

// A script row here also chooses the same folder script on the script page.
void Kankyou::PopupMenu8_Change(pf::PopupMenu& popup) {
  // The two popups are matched by name and not by index, because MP_ScriptRead appends the folder
  // scripts to whatever rows PopupMenu8 already has, while PopupMenu11 holds the scripts alone.
  const std::string chosen = popup.Text();
  const int scripts = static_cast<int>(myglobal::Pref.ScriptDLFolder.size());
  // The first row with an equal name is chosen. When none matches, PopupMenu11 keeps the row it
  // had.
  for (int k = 0; k < scripts && k < PopupMenu11->ListCount(); ++k) {
    if (SameText(PopupMenu11->List(k), chosen)) {
      PopupMenu11->SetListIndex(k);
      return;
    }
  }
}

void Kankyou::PopupMenu3_Change(pf::PopupMenu& popup) {
  // Change can arrive with no row chosen, for example when a stored index does not fit the list.
  // Going on would replace p_DLFolder with the text of no row.
  if (popup.ListIndex() < 0) return;
  if (pf::ControlKey()) {
    popup.RemoveRow(popup.ListIndex());  // Control-choose forgets a saved folder
    return;
  }
  // p_DLFolder holds the folder in use. It is a value apart from the popup's row, so it stays as
  // it was when a row is removed above.
  p_DLFolder = popup.Text();
  StaticText4->SetText(kPlace + p_DLFolder);
}

void Kankyou::PushButton3_Action(pf::PushButton&) {
  const std::string path =
      pf::SelectFolder("保存場所選択", "保存したいフォルダを選択してください",
                       pf::StandardFolder::Documents().NativePath(), nullptr, "選択する");
  // With an empty path nothing changes: p_DLFolder, its label and the saved folders stay as they
  // were.
  if (path.empty()) return;
  p_DLFolder = path;
  StaticText4->SetText(kPlace + p_DLFolder);
  // The folder joins the saved ones, which MP_DLfolderWrite later writes out row by row. It is not
  // chosen here, so p_DLFolder can differ from the popup's current row.
  PopupMenu3->AddRow(path);
}

void Kankyou::PushButton14_Action(pf::PushButton&) {
  const std::string path = pf::GetOpenFile({}, {}, this);
  if (path.empty()) return;
  // The full path is kept in the member and the label gets just the file name, so the path cannot
  // be read back from the label.
  p_AppLaunchPath = path;
  StaticText23->SetText(pf::FolderItem(path).Name());
}

// ---- Page 3 -------------------------------------------------------------------------------

void Kankyou::CheckBox74_Action(pf::CheckBox& box) {
  // PopupMenu24 is created disabled. Ticking the box, by hand or while the settings load, is what
  // opens it.
  PopupMenu24->SetEnabled(box.Value());
}
void Kankyou::CheckBox6_Action(pf::CheckBox& box) {
  PopupMenu23->SetEnabled(box.Value());
}

// ---- Page 4 -------------------------------------------------------------------------------

void Kankyou::CheckBox40_Action(pf::CheckBox& box) {
  PopupMenu2->SetEnabled(box.Value());
}

// ---- Page 5 -------------------------------------------------------------------------------

void Kankyou::PopupMenu4_Change(pf::PopupMenu& popup) {
  StaticText5->SetText("Proxy : " + popup.Text());
}

// The popup, both buttons and the entry field of the user referers switch together. Of the four
// mode handlers only RadioButton7's passes true.
void Kankyou::SetUserRefererEnabled(bool on) {
  PopupMenu5->SetEnabled(on);
  PushButton5->SetEnabled(on);
  PushButton7->SetEnabled(on);
  EditField7->SetEnabled(on);
}
void Kankyou::RadioButton5_Action(pf::RadioButton& button) {
  // Each mode handler returns unless its button is on. LoadSpecialPage relies on this when it
  // calls all four in a row: with RadioButton7 on, the other three do nothing, and without the
  // test the last one called would set the label and disable the user referer controls.
  if (!button.Value()) return;
  SetUserRefererEnabled(false);
  StaticText6->SetText("Referer : Server");
}
void Kankyou::RadioButton6_Action(pf::RadioButton& button) {
  if (!button.Value()) return;
  SetUserRefererEnabled(false);
  StaticText6->SetText("Referer : index.html");
}
void Kankyou::RadioButton7_Action(pf::RadioButton& button) {
  if (!button.Value()) return;
  SetUserRefererEnabled(true);
  // Reads the row chosen at this moment; later choices reach the label through PopupMenu5_Change.
  StaticText6->SetText("Referer : " + PopupMenu5->Text());
}
void Kankyou::RadioButton12_Action(pf::RadioButton& button) {
  if (!button.Value()) return;
  SetUserRefererEnabled(false);
  StaticText6->SetText("Referer : " + myglobal::Pref.ScriptSelReferer);
}
void Kankyou::PopupMenu5_Change(pf::PopupMenu& popup) {
  // The popup's row also changes while another mode is on, for instance during loading. The test
  // keeps the label on the active mode.
  if (RadioButton7->Value()) StaticText6->SetText("Referer : " + popup.Text());
}

void Kankyou::PopupMenu1_Open(pf::PopupMenu& popup) {
  // Clearing first keeps the rows from doubling if Open runs again.
  popup.DeleteAllRows();
  for (const char* agent :
       {"Mozilla/4.0 (compatible; MSIE 5.23; Mac_PowerPC)",
        "Mozilla/4.0 (compatible; MSIE 6.0; Windows 98)",
        "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)",
        "Mozilla/5.0 (Macintosh; U; Intel Mac OS X 10_6_2; ja-jp) AppleWebKit/531.21.8 (KHTML, "
        "like Gecko) Version/4.0.4 Safari/531.21.10",
        "Quorvin"})
    popup.AddRow(agent);
}
void Kankyou::PopupMenu1_Change(pf::PopupMenu& popup) {
  if (popup.ListIndex() < 0) return;  // the reset below raises Change again
  // The popup is just a source of ready texts. The value that counts is the one in the field,
  // which can be edited further.
  allEditfield7->SetText(popup.Text());
  // Leaving no row chosen lets the same agent be picked twice in a row and still raise Change.
  popup.SetListIndex(-1);
}

// ---- Page 6 -------------------------------------------------------------------------------

void Kankyou::CheckBox55_Action(pf::CheckBox& box) {
  CheckBox17->SetEnabled(box.Value());
}
void Kankyou::CheckBox49_Action(pf::CheckBox& box) {
  CheckBox50->SetEnabled(box.Value());
}
void Kankyou::CheckBox50_Action(pf::CheckBox& box) {
  // The last link of a chain: CheckBox49 enables CheckBox50, and the value of CheckBox50 enables
  // the folder button and its label.
  PushButton16->SetEnabled(box.Value());
  StaticText31->SetEnabled(box.Value());
}
void Kankyou::PushButton16_Action(pf::PushButton&) {
  const std::string path =
      pf::SelectFolder("ダウンロード履歴保存場所選択", "保存したいフォルダを選択してください",
                       pf::StandardFolder::Documents().NativePath(), nullptr, "選択する");
  if (path.empty()) return;
  p_LogFolder = path;
  StaticText31->SetText(kPlace + p_LogFolder);
}

// ---- Page 7 -------------------------------------------------------------------------------

void Kankyou::PopupMenu13_Change(pf::PopupMenu& popup) {
  // An empty text means no script row and must not blank the label. While the window opens,
  // MP_ScriptRead may raise this before LoadSpecialPage runs, so the label of the loaded mode is
  // written later and wins.
  if (!popup.Text().empty()) StaticText6->SetText("Referer : " + popup.Text());
}

void Kankyou::CheckBox65_Action(pf::CheckBox& box) {
  const bool on = box.Value();
  CheckBox66->SetEnabled(on);
  CheckBox78->SetEnabled(on);
  ListBox2->SetEnabled(on);
  PushButton15->SetEnabled(on);
  Placard1->SetEnabled(on);
}

// Rows 1, 3, 5 and so on are filled with the stripe colour over the whole drawing area; rows 0, 2,
// 4 are left unpainted here.
bool Kankyou::ListBox2_CellBackgroundPaint(pf::ListBox&, pf::Graphics& g, int row, int) {
  if (row % 2 == 1) {
    g.SetForeColor(pf::ListBox::kStripeColour);
    g.FillRect(0, 0, g.Width(), g.Height());
  }
  return false;
}
