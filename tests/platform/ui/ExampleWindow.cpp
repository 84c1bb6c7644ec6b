/*
 * Builds a sample window that exercises the platform's controls and leaves a trail for tests to
 * read. Layout sets the frame, and CreateControls declares the controls with their places, edge
 * locks, pages and handlers. Handlers for plain events append a line with the event's name and
 * value to seen, so a test can check which fired and in what order. Two handlers act instead: the
 * segmented control turns the page panel, and a drop adds rows to the list.
 */
#include "ExampleWindow.h"

namespace example {

void ExampleWindow::Layout() {
  ApplyFrame({.title = "Downloader",
              .width = 455,
              .height = 530,
              .minWidth = 400,
              .minHeight = 300,
              .kind = pf::FrameKind::Textured});
}

void ExampleWindow::CreateControls() {
  using namespace pf::layout;
  using W = ExampleWindow;
  // The panel starts left of the window and ends just past its right edge, as -307 + 767 is 460
  // against a width of 455.
  add<pf::PagePanel>("PagePanel1", {-307, 173, 767, 357}, LTRB)
      .pages(3)
      .tab(56)
      .on(&pf::PagePanel::Change, &W::PagePanel1_Change);
  add<pf::BevelButton>("BevelButton3", {401, 493, 40, 22}, RB)
      .page("PagePanel1", 1)
      .caption("追加")
      .icon("back.pct")
      .font("Osaka", 10)
      .on(&pf::BevelButton::Action, &W::BevelButton3_Action);
  // The second column has width 0: it holds a value for each row without showing it.
  add<pf::ListBox>("ListBox1", {12, 179, 429, 308}, LTRB)
      .page("PagePanel1", 1)
      .tab(1)
      .columns(2)
      .headings({"URL List", "INDEX"})
      .widths("100%,0")
      .multiSelect()
      .help("ダウンロード順番待ち\rアイテムリスト")
      .font("System", 11)
      .with([](pf::ListBox& l) {
        // Both kinds are accepted because ListBox1_DropObject handles text as well as files.
        l.AcceptTextDrop();
        l.AcceptFileDrop("special/any");
      })
      .on(&pf::ListBox::KeyDown, &W::ListBox1_KeyDown)
      .on(&pf::ListBox::DropObject, &W::ListBox1_DropObject);
  add<pf::TextField>("EditField2", {12, 493, 382, 22}, LRB)
      .page("PagePanel1", 1)
      .tab(2)
      .font("System", 11)
      .on(&pf::TextField::TextChange, &W::EditField2_TextChange);
  add<pf::GroupBox>("GroupBox1", {12, 177, 429, 200}).page("PagePanel1", 2).caption("アドレス変換");
  // Places are given in window coordinates even for a control with a parent: y 215 would lie below
  // the 200-high group box if it were counted from the box.
  add<pf::CheckBox>("ScriptCheckBox1", {25, 215, 169, 20})
      .parent("GroupBox1")
      .page("PagePanel1", 2)
      .tab(1)
      .caption("ダウンロード直前に変換")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::ScriptCheckBox1_Action);
  add<pf::RadioButton>("RadioButton1", {25, 240, 100, 20})
      .parent("GroupBox1")
      .page("PagePanel1", 2)
      .tab(2)
      .caption("A")
      .value(true);
  add<pf::RadioButton>("RadioButton2", {130, 240, 100, 20})
      .parent("GroupBox1")
      .page("PagePanel1", 2)
      .tab(3)
      .caption("B");
  add<pf::PopupMenu>("PopupMenu1", {372, 13, 60, 21}, TR)
      .tab(4)
      .help("URL履歴")
      .on(&pf::PopupMenu::Change, &W::PopupMenu1_Change);
  add<pf::PushButton>("PushButton1", {330, 94, 111, 22}, TR)
      .tab(10)
      .caption("ダウンロード")
      .defaultButton()
      .on(&pf::PushButton::Action, &W::PushButton1_Action);
  add<pf::SegmentedControl>("SegmentedControl1", {12, 144, 313, 24})
      .tab(57)
      .items({"URL List", "Script", "Cookie"})
      .on(&pf::SegmentedControl::Action, &W::SegmentedControl1_Action);
  // Three controls share one name and are told apart by index, which CheckBoxOption_Action reads
  // back. They sit 31 apart, at 353, 384 and 415, with tab positions 20 to 22.
  for (int i = 0; i < 3; ++i) {
    add<pf::CheckBox>("CheckBoxOption", i, {-255, 353 + 31 * i, 112, 20})
        .page("PagePanel1", 2)
        .tab(20 + i)
        .caption("Option CheckBox")
        .disabled()
        .on(&pf::CheckBox::Action, &W::CheckBoxOption_Action);
  }
}

void ExampleWindow::PagePanel1_Change(pf::PagePanel& panel) {
  seen.push_back("PagePanel1_Change " + std::to_string(panel.Value()));
}
void ExampleWindow::BevelButton3_Action(pf::BevelButton&) {
  seen.push_back("BevelButton3_Action");
}
bool ExampleWindow::ListBox1_KeyDown(pf::ListBox& list, const std::string& key) {
  // The key is logged as its character code, so Delete gives 127.
  seen.push_back(list.Name() + "_KeyDown " + std::to_string(key[0]));
  return key == "\x7f";  // Delete is ours; other keys go on to the list
}
// The item already stands on its first entry, so the body runs before NextItem moves on; one drop
// can add several rows. A file is preferred to text when an entry offers both, and an entry with
// neither adds nothing.
void ExampleWindow::ListBox1_DropObject(pf::ListBox& list, pf::DragItem& item, int) {
  do {
    if (item.FolderItemAvailable())
      list.AddRow(item.FolderItem());
    else if (item.TextAvailable())
      list.AddRow(item.Text());
  } while (item.NextItem());
}
void ExampleWindow::EditField2_TextChange(pf::TextField& field) {
  seen.push_back("EditField2_TextChange " + field.Text());
}
void ExampleWindow::ScriptCheckBox1_Action(pf::CheckBox& box) {
  seen.push_back(std::string("ScriptCheckBox1_Action ") + (box.Value() ? "1" : "0"));
}
void ExampleWindow::PopupMenu1_Change(pf::PopupMenu& popup) {
  seen.push_back("PopupMenu1_Change " + std::to_string(popup.ListIndex()));
}
void ExampleWindow::PushButton1_Action(pf::PushButton&) {
  seen.push_back("PushButton1_Action");
}
// The segment index is used directly as the panel's value, so segments and pages have to stay in
// the same order.
void ExampleWindow::SegmentedControl1_Action(pf::SegmentedControl&, int index) {
  PagePanel1->SetValue(index);
}
void ExampleWindow::CheckBoxOption_Action(pf::CheckBox& box) {
  seen.push_back("CheckBoxOption_Action " + std::to_string(box.Index()));
}

}  // namespace example
