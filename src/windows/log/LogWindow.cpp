/*
 * Builds the log window with its history, error and free-text pages, and handles painting, menus,
 * opening and closing. Event_Open raises myglobal::g_LogwindowCheck and puts the S_WindowText
 * wording over the texts set in CreateControls; Event_CancelClose lowers the flag, saves the
 * geometry and empties the first two pages. The history handlers share one column order: column 0
 * is the result, which decides the text colour, and column 1 is the URL, which double-click and
 * Copy use. Moving a column means changing them all.
 */
#include "windows/log/LogWindow.h"

#include "app/S_Menu.h"
#include "app/S_WindowText.h"
#include "app/myglobal.h"
#include "platform/text/Bytes.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/TabPanel.h"

void LogWindow::Install() {
  LogWindowBase::SetFactory([] { return pf::NewWindow<LogWindow>(); });
}

// Keeps a plain pointer without owning the window; until this is called Window() is null and Index
// is -1.
void LogWindow::WindowTimer::Attach(pf::Window& window, int32_t index) {
  ownerWindow_ = &window;
  Index = index;
}

// ---- frame

void LogWindow::Layout() {
  pf::WindowFrame frame;
  frame.title = "";
  frame.width = 448;
  frame.height = 183;
  frame.placement = pf::Placement::Beside;
  ApplyFrame(frame);
}

void LogWindow::CreateControls() {
  using namespace pf::layout;
  using W = LogWindow;
  // Starts at -5 and is 458 wide, so it ends at 453 and both side edges fall outside the 448-wide
  // window. Pages are counted from 1 in page(), but from 0 in SetCaption.
  add<pf::TabPanel>("PagePanel1", {-5, 0, 458, 183}, LTRB)
      .items({"ダウンロード履歴", "エラーログ", "フリー"})
      .font("Osaka", 12)
      .value(0);
  add<pf::ListBox>("Listbox1", {-2, 36, 452, 127}, LTRB)
      .page("PagePanel1", 1)
      .font("Osaka", 10)
      .columns(6)
      .widths("100,*,35%,80,80,10%")
      .headings({"結果", "URL", "ファイル名", "サイズ", "時刻", "コメント"})
      .on(&pf::ListBox::CellBackgroundPaint, &W::Listbox1_CellBackgroundPaint)
      .on(&pf::ListBox::DoubleClick, &W::Listbox1_DoubleClick)
      .on(&pf::Control::Open, &W::Listbox1_Open)
      .on(&pf::ListBox::CellTextPaint, &W::Listbox1_CellTextPaint)
      .on(&pf::Control::ConstructContextualMenu, &W::Listbox1_ConstructContextualMenu)
      .on(&pf::Control::ContextualMenuAction, &W::Listbox1_ContextualMenuAction);
  add<ContextTextArea>("EditField1", {-2, 36, 452, 127}, LTRB)
      .page("PagePanel1", 2)
      .font("Osaka", 10)
      .with([](ContextTextArea& a) { a.SetReadOnly(true); })
      .on(&pf::Control::Open, &W::EditField1_Open)
      .on(&pf::Control::ConstructContextualMenu, &W::EditField1_ConstructContextualMenu)
      .on(&pf::Control::ContextualMenuAction, &W::EditField1_ContextualMenuAction);
  // Unlike the error log, this page is not made read-only; MP_print appends to it.
  add<ContextTextArea>("ContextTextArea1", {-2, 36, 452, 127}, LTRB)
      .page("PagePanel1", 3)
      .font("System")
      .on(&pf::Control::ContextualMenuAction, &W::ContextTextArea1_ContextualMenuAction)
      .on(&pf::Control::ConstructContextualMenu, &W::ContextTextArea1_ConstructContextualMenu);
  Timer1.Attach(*this, 0);
  Timer1.SetPeriod(1000);
  Timer1.SetMode(pf::Timer::kOff);
  // Capturing this is sound because Timer1 is a member and ends with the window.
  Timer1.Action = [this] { Timer1_Action(); };
}

// ---- opening and closing

void LogWindow::Event_Open() {
  myglobal::g_LogwindowCheck = true;
  PagePanel1->SetCaption(0, S_WindowText::LogWindow_DownloadHistory());
  PagePanel1->SetCaption(1, S_WindowText::LogWindow_ErrorLog());
  PagePanel1->SetCaption(2, S_WindowText::LogWindow_Free());
  // Column 3 is the size and column 4 the time, while MP_LogList takes the time before the size;
  // keep the two orders apart when changing either.
  Listbox1->SetHeading(0, S_WindowText::LogWindow_Result());
  Listbox1->SetHeading(1, S_WindowText::LogWindow_URL());
  Listbox1->SetHeading(2, S_WindowText::LogWindow_FileName());
  Listbox1->SetHeading(3, S_WindowText::LogWindow_Size());
  Listbox1->SetHeading(4, S_WindowText::LogWindow_TimeStamp());
  win_window::Event_Open();
}

// Never refused, also while quitting: the geometry is stored for the next opening.
bool LogWindow::Event_CancelClose(bool) {
  myglobal::g_LogwindowCheck = false;
  // A reference, so the four values land in the shared preferences and not in a copy.
  prefa& p = myglobal::Pref;
  p.LogwindowLeft = Left();
  p.LogwindowTop = Top();
  p.LogwindowWidth = Width();
  p.LogwindowHeight = Height();
  // The free-text page is not cleared here.
  EditField1->SetText("");
  Listbox1->DeleteAllRows();
  return false;
}

// ---- history list

bool LogWindow::Listbox1_CellBackgroundPaint(pf::ListBox&, pf::Graphics& g, int row, int) {
  // Rows count from 0, so the second, fourth and so on are striped. There is no check against
  // ListCount, so a blank row gets its stripe too if the list asks for it.
  if (row % 2 == 1) {
    g.SetForeColor(kStripeColor);
    g.FillRect(0, 0, g.Width(), g.Height());
  }
  return false;
}

bool LogWindow::Listbox1_CellTextPaint(pf::ListBox& list, pf::Graphics& g, int row, int, int, int) {
  // Cell is read below, so a row number outside the list has to be turned away first.
  if (row < 0 || row >= list.ListCount()) return false;
  // The test reads column 0 whichever column is being painted, so a result such as "Error 404"
  // colours the whole row.
  if (pf::StartsWithText(list.Cell(row, 0), "Error")) g.SetForeColor(kErrorTextColor);
  return false;
}

void LogWindow::Listbox1_DoubleClick(pf::ListBox& list) {
  const int count = list.ListCount();
  // The count is taken once, so rows logged during the loop are not visited: with 3 rows at the
  // start, a fourth added meanwhile is left alone. The check in the loop covers the opposite case,
  // a list that has shrunk or gone.
  for (int row = 0; row < count; ++row) {
    // The download window that takes the URL may log a line or close this window.
    if (!Listbox1.Exists() || row >= list.ListCount()) return;
    if (list.Selected(row)) myglobal::MG_DownloadWindowItemToroku(list.Cell(row, 1), "");
  }
}

void LogWindow::Listbox1_Open(pf::ListBox&) {}

bool LogWindow::Listbox1_ConstructContextualMenu(pf::ListBox& list, pf::MenuItem& base, int, int) {
  // With no row selected there is nothing to copy, so no menu row is added.
  if (list.SelCount() < 1) return false;
  base.AddRow(S_Menu::Copy());
  return true;
}

bool LogWindow::Listbox1_ContextualMenuAction(pf::ListBox& list, pf::MenuItem& chosen) {
  // The choice is recognised by its text, so this must be the same S_Menu entry that the menu was
  // built with.
  if (chosen.Text() != S_Menu::Copy()) return false;
  for (int row = 0; row < list.ListCount(); ++row) {
    if (!list.Selected(row)) continue;
    pf::SetClipboardText(list.Cell(row, 1));
    // Only the topmost selected row counts: with rows 2 and 5 selected, the URL of row 2 is
    // copied. Going on would replace it on the clipboard.
    break;
  }
  return true;
}

// ---- text pages: their own menus do the work

void LogWindow::EditField1_Open(pf::TextArea&) {}

bool LogWindow::EditField1_ConstructContextualMenu(pf::TextArea&, pf::MenuItem&, int, int) {
  return true;
}

bool LogWindow::EditField1_ContextualMenuAction(pf::TextArea&, pf::MenuItem&) {
  return true;
}

bool LogWindow::ContextTextArea1_ContextualMenuAction(pf::TextArea&, pf::MenuItem&) {
  return true;
}

bool LogWindow::ContextTextArea1_ConstructContextualMenu(pf::TextArea&, pf::MenuItem&, int, int) {
  return true;
}

void LogWindow::Timer1_Action() {}

// ---- debug output

void LogWindow::MP_print(const std::string& text) {
  ContextTextArea1->AppendText(text + myglobal::CL);
}

void LogWindow::MP_print(int32_t n) {
  // Passes through the text version, so numbers get the same line ending.
  MP_print(std::to_string(n));
}
