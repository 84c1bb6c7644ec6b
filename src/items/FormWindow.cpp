// The form window: its frame, the form chooser and field list, the four field editors and
// the two send buttons.

#include "items/FormWindow.h"

#include "app/myNTFCF.h"
#include "downloadwindow/ListRows.h"
#include "items/MItemInfoWindow.h"
#include "platform/text/Bytes.h"

namespace {

bool Is(const std::string& a, const char* b) {
  return pf::TextEq(a, b);
}

// An input without a type, stored as "---", counts as text, as in HTML. Both the choice of editor
// and the row colour use this test.
bool TextLike(const std::string& type) {
  return Is(type, "text") || Is(type, "textarea") || Is(type, "password") || type == "---";
}

}  // namespace

void FormWindow::Layout() {
  ApplyFrame({.title = "Form Sender",
              .width = 390,
              .height = 370,
              .minWidth = 390,
              .minHeight = 350,
              .maxWidth = 32000,
              .maxHeight = 32000,
              .kind = pf::FrameKind::Textured,
              .placement = pf::Placement::Default,
              .visible = true,
              .resizable = true});
}

// The field editors and their labels start disabled, since no row is selected yet; ListBox1_Change
// enables those that suit a row.
void FormWindow::CreateControls() {
  using namespace pf::layout;
  using W = FormWindow;
  add<allEditfield>("EditField1", {20, 187, 270, 22}, LRB)
      .tab(4)
      .disabled()
      .font("Osaka", 12)
      .menu("menu_all", &allEditfield::_menu_all_Action)
      .on(&pf::TextField::MouseDown, &W::EditField1_MouseDown)
      .on(&pf::TextField::KeyDown, &W::EditField1_KeyDown);
  add<pf::Label>("StaticText1", {20, 163, 351, 20}, LRB)
      .tab(3)
      .text("Text")
      .disabled()
      .font("Osaka", 10);
  add<pf::PushButton>("PushButton1", {134, 326, 107, 20}, RB)
      .tab(13)
      .caption("今すぐ送信")
      .font("Osaka", 12)
      .on(&pf::PushButton::Action, &W::PushButton1_Action);
  add<pf::PushButton>("PushButton2", {20, 326, 89, 20}, RB)
      .tab(14)
      .caption("閉じる")
      .cancelButton()
      .font("Osaka", 12)
      .on(&pf::PushButton::Action, &W::PushButton2_Action);
  add<pf::PopupMenu>("PopupMenu1", {20, 283, 351, 20}, LRB)
      .tab(11)
      .disabled()
      .font("Osaka", 12)
      .on(&pf::PopupMenu::Change, &W::PopupMenu1_Change);
  add<pf::Label>("StaticText4", {20, 260, 351, 20}, LRB)
      .tab(10)
      .text("Select")
      .disabled()
      .font("Osaka", 10);
  // The list is the form's working copy. Type, name, value and elements are columns 0 to 3, and
  // MP_SelectForm, Rows and the handlers rely on this order.
  add<pf::ListBox>("ListBox1", {20, 34, 351, 125}, LTRB)
      .tab(2)
      .columns(4)
      .headings({"Type", "Name", "Value", "Elements"})
      .widths("70,*,*,*")
      .font("Osaka", 10)
      .on(&pf::ListBox::KeyDown, &W::ListBox1_KeyDown)
      .on(&pf::ListBox::CellBackgroundPaint, &W::ListBox1_CellBackgroundPaint)
      .on(&pf::ListBox::CellTextPaint, &W::ListBox1_CellTextPaint)
      .on(&pf::ListBox::Change, &W::ListBox1_Change);
  add<pf::CheckBox>("CheckBox1", {20, 236, 162, 20}, LB)
      .tab(7)
      .disabled()
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox1_Action);
  add<pf::Label>("StaticText2", {20, 214, 162, 20}, LB)
      .tab(6)
      .text("CheckBox")
      .disabled()
      .font("Osaka", 10);
  add<pf::PushButton>("PushButton3", {302, 188, 69, 20}, RB)
      .tab(5)
      .caption("セット")
      .disabled()
      .font("Osaka", 12)
      .on(&pf::PushButton::Action, &W::PushButton3_Action);
  add<EditCMenu>("EditCMenu1", {0, 0, 0, 0});
  add<pf::PopupMenu>("PopupMenu2", {194, 236, 177, 20}, LRB)
      .tab(9)
      .disabled()
      .font("Osaka", 12)
      .on(&pf::PopupMenu::Change, &W::PopupMenu2_Change);
  add<pf::Label>("StaticText3", {194, 214, 162, 20}, LRB)
      .tab(8)
      .text("RadioButton")
      .disabled()
      .font("Osaka", 10);
  add<pf::PopupMenu>("PopupMenu3", {20, 7, 162, 20}, LT)
      .tab(0)
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::PopupMenu3_Change);
  add<pf::PushButton>("PushButton4", {301, 7, 69, 18}, TR)
      .tab(1)
      .caption("削除")
      .disabled()
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton4_Action);
  add<pf::PushButton>("PushButton5", {258, 326, 112, 20}, RB)
      .tab(12)
      .caption("DL時に送信")
      .defaultButton()
      .font("Osaka", 12)
      .on(&pf::PushButton::Action, &W::PushButton5_Action);
}

// A closed sheet counts as none. The shared result keeps the sheet object alive while a caller
// uses it.
std::shared_ptr<MItemInfoWindow> FormWindow::Sheet() const {
  auto sheet = p_MItemInfoWindow.lock();
  return sheet && sheet->IsOpen() ? sheet : nullptr;
}

void FormWindow::MP_InSoce(const std::string& forms) {
  // The length is given because the first byte is zero; without it the string would end there and
  // be empty.
  const std::string separator("\0\x01", 2);
  const int n = myNTFCF::MG_countFields(forms, separator);
  for (int i = 1; i <= n; ++i) {
    const std::string piece = myNTFCF::MG_nthField(forms, separator, i);
    // An empty piece gets no row, but the numbering counts it: if the second of three is empty,
    // the menu shows "Form 1" and "Form 3".
    if (piece.empty()) continue;
    PopupMenu3->AddRow("Form " + std::to_string(i));
    // The menu row and this entry are added together, since PopupMenu3_Change uses the row's index
    // to find the form here.
    p_FormSoce.push_back(piece);
  }
  if (PopupMenu3->ListCount() > 0) {
    // Selecting may already run PopupMenu3_Change, so p_FormSoce must be filled by now.
    PopupMenu3->SetListIndex(0);
    if (ListBox1->ListCount() == 0) PopupMenu3_Change(*PopupMenu3);  // a toolkit that stays silent
  }
}

void FormWindow::PopupMenu3_Change(pf::PopupMenu& menu) {
  const int k = menu.ListIndex();
  if (k >= 0 && k < static_cast<int>(p_FormSoce.size()))
    MP_SelectForm(p_FormSoce[static_cast<size_t>(k)]);
}

void FormWindow::MP_SelectForm(const std::string& form) {
  const FormParser parsed = FormParser::Parse(form);
  ListBox1->DeleteAllRows();
  if (!parsed.accepted) return;
  p_GETCheck = parsed.get;
  p_Action = parsed.action;
  for (const auto& r : parsed.rows) ListBox1->AddRow({r.type, r.name, r.value, r.elements});
}

// Reads the cells and not the parsed form, so the user's edits and removed rows count.
std::vector<FormFieldRow> FormWindow::Rows() const {
  std::vector<FormFieldRow> rows;
  for (int r = 0; r < ListBox1->ListCount(); ++r)
    rows.push_back(
        {ListBox1->Cell(r, 0), ListBox1->Cell(r, 1), ListBox1->Cell(r, 2), ListBox1->Cell(r, 3)});
  return rows;
}

// Puts the editors back to their state before any selection. It empties EditField1, so
// ListBox1_Change has to store typed text before calling it.
void FormWindow::MP_FormSyokika() {
  StaticText1->SetText("Text");
  StaticText2->SetText("CheckBox");
  StaticText3->SetText("RadioButton");
  StaticText4->SetText("Select");
  EditField1->SetText("");
  EditField1->SetEnabled(false);
  EditField1->SetPassword(false);
  for (pf::Control* c : std::initializer_list<pf::Control*>{
           CheckBox1.get(), PopupMenu1.get(), PopupMenu2.get(), StaticText1.get(),
           StaticText2.get(), StaticText3.get(), StaticText4.get(), PushButton3.get()})
    c->SetEnabled(false);
}

// The order matters: typed text goes to the row being left, the editors are reset, and then the
// editor for the new row is filled. The type in column 0 chooses the editor; types such as hidden
// or submit get none.
void FormWindow::ListBox1_Change(pf::ListBox& list) {
  const int selected = list.ListIndex();
  // The text belongs to the previous row, since the selection has already moved. Rows without a
  // text editor leave the field empty, and the test for empty text then protects their value.
  // Without a new selection nothing is stored.
  if (!EditField1->Text().empty() && selected >= 0 && p_OldSelectIndex >= 0 &&
      p_OldSelectIndex < list.ListCount())
    list.SetCell(p_OldSelectIndex, 2, EditField1->Text());
  MP_FormSyokika();
  p_OldSelectIndex = selected;
  PushButton4->SetEnabled(selected >= 0);
  if (selected < 0) return;
  const std::string type = list.Cell(selected, 0);
  const std::string name = list.Cell(selected, 1);
  const std::string value = list.Cell(selected, 2);
  if (TextLike(type)) {
    EditField1->SetEnabled(true);
    StaticText1->SetEnabled(true);
    StaticText1->SetText(name);
    EditField1->SetPassword(Is(type, "password"));
    EditField1->SetText(value);
    EditField1->SetFocus();
    PushButton3->SetEnabled(true);
  } else if (Is(type, "checkbox")) {
    StaticText2->SetEnabled(true);
    CheckBox1->SetEnabled(true);
    StaticText2->SetText(name);
    CheckBox1->SetValue(!value.empty());
  } else if (Is(type, "select")) {
    StaticText4->SetEnabled(true);
    PopupMenu1->SetEnabled(true);
    StaticText4->SetText(name);
    PopupMenu1->DeleteAllRows();
    const std::string elements = list.Cell(selected, 3);
    size_t at = 0, tab;
    // Each TAB closes one entry: "a", TAB, "b", TAB gives the rows "a" and "b", and an empty entry
    // keeps its row.
    while ((tab = elements.find('\t', at)) != std::string::npos) {
      PopupMenu1->AddRow(elements.substr(at, tab - at));
      at = tab + 1;
    }
    int row = 0;
    for (int i = 0; i < PopupMenu1->ListCount(); ++i)
      if (pf::TextEq(PopupMenu1->List(i), value)) {
        row = i;
        break;
      }
    if (PopupMenu1->ListCount() > 0) PopupMenu1->SetListIndex(row);
  } else if (Is(type, "radio")) {
    StaticText3->SetEnabled(true);
    PopupMenu2->SetEnabled(true);
    StaticText3->SetText(name);
    PopupMenu2->DeleteAllRows();
    int chosen = 0;
    for (int r = 0; r < list.ListCount(); ++r) {
      if (!Is(list.Cell(r, 0), "radio") || !pf::TextEq(list.Cell(r, 1), name)) continue;
      // The count before AddRow is the index this row is about to get: if the second of three
      // radios is checked, it is 1.
      if (Is(list.Cell(r, 3), "checked")) chosen = PopupMenu2->ListCount();
      PopupMenu2->AddRow(list.Cell(r, 2));
    }
    if (PopupMenu2->ListCount() > 0) PopupMenu2->SetListIndex(chosen);
  }
}

void FormWindow::PushButton3_Action(pf::PushButton&) {
  const int selected = ListBox1->ListIndex();
  if (EditField1->Text().empty() || selected < 0) return;
  ListBox1->SetCell(selected, 2, EditField1->Text());
  // An emptied field leaves ListBox1_Change nothing to write when the selection moves.
  EditField1->SetText("");
}

bool FormWindow::EditField1_KeyDown(allEditfield&, const std::string& key) {
  // Carriage return is the Return key and 0x03 the keypad's Enter; both act like the set button.
  if (key != "\r" && key != "\x03") return false;
  PushButton3_Action(*PushButton3);
  return true;
}

bool FormWindow::EditField1_MouseDown(allEditfield& field, int, int) {
  return myglobal::MG_EditMenu(field, *EditCMenu1);
}

void FormWindow::CheckBox1_Action(pf::CheckBox& box) {
  const int selected = ListBox1->ListIndex();
  if (selected < 0) return;
  // Ticking copies the box's own value from Elements to Value, so "yes" in Elements is what gets
  // sent; unticking empties Value, and Data then leaves the field out.
  ListBox1->SetCell(selected, 2, box.Value() ? ListBox1->Cell(selected, 3) : std::string());
}

void FormWindow::PopupMenu2_Change(pf::PopupMenu& menu) {
  const int selected = ListBox1->ListIndex();
  if (selected < 0 || menu.ListIndex() < 0) return;
  const std::string name = ListBox1->Cell(selected, 1);
  for (int r = 0; r < ListBox1->ListCount(); ++r) {
    if (!Is(ListBox1->Cell(r, 0), "radio") || !pf::TextEq(ListBox1->Cell(r, 1), name)) continue;
    // Radios of one name form a group. With the values "a", "b" and "c", choosing "b" marks its
    // row and clears the other two, so Data sends only "b".
    ListBox1->SetCell(r, 3, pf::TextEq(ListBox1->Cell(r, 2), menu.Text()) ? "checked" : "");
  }
}

void FormWindow::PopupMenu1_Change(pf::PopupMenu& menu) {
  const int selected = ListBox1->ListIndex();
  // The type is tested too, so a change of this menu cannot overwrite the value of a row that is
  // not a select.
  if (selected < 0 || menu.ListIndex() < 0 || !Is(ListBox1->Cell(selected, 0), "select")) return;
  ListBox1->SetCell(selected, 2, menu.Text());
}

void FormWindow::PushButton4_Action(pf::PushButton&) {
  RemoveSelectedRow(*ListBox1);
}

void FormWindow::RemoveSelectedRow(pf::ListBox& list) {
  if (list.ListIndex() < 0) return;
  list.RemoveRow(list.ListIndex());
  // Without a selection ListBox1_Change stores no typed text, so the removed row's text cannot
  // land in the row that moved up to its index.
  list.SetListIndex(-1);  // no row takes the removed one's place
  ListBox1_Change(list);
}

bool FormWindow::ListBox1_KeyDown(pf::ListBox& list, const std::string& key) {
  if (!ListRows::IsRemoveKey(key)) return false;
  RemoveSelectedRow(list);
  return true;
}

bool FormWindow::ListBox1_CellBackgroundPaint(pf::ListBox& list, pf::Graphics& g, int row, int) {
  // Rows past the last have no cells to read, so they are left before the type is looked up. A
  // list of one row is not coloured either.
  if (list.ListCount() <= 1 || row >= list.ListCount()) return false;
  const std::string type = list.Cell(row, 0);
  uint32_t colour = 0xFFFFFF;
  if (Is(type, "checkbox"))
    colour = 0xFFD2C8;
  else if (TextLike(type))
    colour = 0xC8F0FF;
  else if (Is(type, "select"))
    colour = 0xFFCC66;
  else if (Is(type, "radio"))
    colour = 0xC1FFC1;
  g.SetForeColor(colour);
  g.FillRect(0, 0, g.Width(), g.Height());
  return false;
}

bool FormWindow::ListBox1_CellTextPaint(pf::ListBox& list, pf::Graphics& g, int row, int column,
                                        int x, int y) {
  // A password's value stays in its row as typed, but shows as bullets.
  if (column != 2 || row >= list.ListCount() || !Is(list.Cell(row, 0), "password")) return false;
  const std::string value = list.Cell(row, 2);
  std::string bullets;
  // Counts UTF-8 characters, not bytes: continuation bytes begin with the bits 10 and add no
  // bullet, so "é" (C3 A9) shows as one.
  for (size_t i = 0; i < value.size(); ++i)
    if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) bullets += "\u2022";
  g.SetForeColor(0x000000);
  g.DrawString(bullets, x, y);
  return true;
}

void FormWindow::PushButton2_Action(pf::PushButton&) {
  Close();
}

void FormWindow::PushButton1_Action(pf::PushButton&) {
  const std::string data = FormParser::Data(Rows());
  auto sheet = Sheet();
  // Without data or an open sheet nothing is sent, but the window closes all the same.
  if (!data.empty() && sheet) {
    p_Action = FormParser::Resolve(p_SendAddress, p_Action);
    if (p_RedirectForm)
      sheet->MP_GetForm(p_Action, data, p_GETCheck);
    else
      sheet->MP_GetCookie(p_Action, data, p_GETCheck);
  }
  Close();
}

// Makes no request itself: the address and the data go into the sheet's fields, and the window
// closes.
void FormWindow::PushButton5_Action(pf::PushButton&) {
  const int selected = ListBox1->ListIndex();
  // Text still in the editor is stored before Rows is called, because Rows reads only the list.
  if (!EditField1->Text().empty() && selected >= 0 && p_OldSelectIndex >= 0 &&
      p_OldSelectIndex < ListBox1->ListCount()) {
    ListBox1->SetCell(p_OldSelectIndex, 2, EditField1->Text());
    EditField1->SetText("");
  }
  const std::string data = FormParser::Data(Rows());
  if (auto sheet = Sheet()) {
    p_Action = FormParser::Resolve(p_SendAddress, p_Action);
    if (p_GETCheck) {
      // A GET form's data belongs in the query, not in a POST body.
      const std::string base = p_Action.substr(0, p_Action.find('#'));
      // The data replaces the action's own query: an action ending in "s?a=1#top" with the data
      // "q=x" ends in "s?q=x". Without data the old query stays.
      sheet->EditField1->SetText(data.empty() ? base : base.substr(0, base.find('?')) + "?" + data);
      // Emptied so that data from an earlier form does not stay behind as a POST body.
      sheet->allEditfield9->SetText("");
    } else {
      sheet->EditField1->SetText(p_Action);
      sheet->allEditfield9->SetText(data);
    }
  }
  Close();
}
