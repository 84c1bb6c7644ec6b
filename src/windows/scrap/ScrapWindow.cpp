// The scrap window's frame: its control tables, the tab buttons and page switch, the
// window's own events and its menu commands' binding.

#include "windows/scrap/ScrapWindow.h"

#include <QWidget>

#include "app/BundleResources.h"
#include "app/myglobal.h"
#include "platform/ui/Separator.h"

namespace {

// Builds the scrap window and switches between its pages. Layout sets the frame, and
// CreateControls fills it page by page, tying control events to member functions and menu names to
// commands. Most of those handlers live in the list, editor, generator and hand-over sources; they
// come back here through the MP_Kirikae methods, which all end in ShowPage. The names passed to
// add are those of the header's PF_CONTROL members, so a rename has to be made in both places.
constexpr const char* kPanel = "PagePanel1";
// These count from 1, while PagePanel1's value counts from 0: the editor is kEditorPage, 2, for
// its controls but ShowPage(1) for the switch.
constexpr int kListPage = 1, kEditorPage = 2, kGeneratorPage = 3;  // as controls name them

}  // namespace

// The factory lambda captures nothing and makes a new window on each call, so code that knows only
// ScrapWindowBase can open one.
void ScrapWindow::Install() {
  ScrapWindowBase::SetFactory([] { return pf::NewWindow<ScrapWindow>(); });
}

// The control rectangles below are laid out for this 519 by 369 frame; their lock flags carry them
// to other sizes.
void ScrapWindow::Layout() {
  ApplyFrame({.title = "ScrapWindow",
              .width = 519,
              .height = 369,
              .minWidth = 400,
              .minHeight = 350,
              .maxWidth = 32000,
              .maxHeight = 32000,
              .kind = pf::FrameKind::Textured,
              .placement = pf::Placement::Beside});
}

void ScrapWindow::CreateControls() {
  CreateTabsAndList();
  CreateEditor();
  CreateGenerator();
  AddMenuHandlers();
}

// The tab buttons, the page panel and the URL list page.
void ScrapWindow::CreateTabsAndList() {
  using namespace pf::layout;
  using W = ScrapWindow;
  auto tab = [](pf::BevelButton& b) { b.SetButtonType(1); };
  // The tabs overlap slightly: this one ends at 13 + 100 = 113 and the next starts at 111.
  add<pf::BevelButton>("BevelButton1", {13, 9, 100, 22}, LT)
      .noFocus()
      .caption("URL List")
      .help("URLリスト")
      .font("Osaka", 12)
      .with(tab)
      .with([](pf::BevelButton& b) {
        // The same look ShowPage(0) gives: this tab pressed with back2, the other two with back.
        b.SetValue(true);
        b.SetIcon(Bundle::back2());
      })
      .on(&pf::Control::Open, &W::BevelButton1_Open)
      .on(&pf::Control::DropObject, &W::BevelButton1_DropObject)
      .on(&pf::BevelButton::Action, &W::BevelButton1_Action);
  add<pf::BevelButton>("BevelButton2", {111, 9, 100, 22}, LT)
      .noFocus()
      .caption("TextEdit")
      .help("テキストエディタ")
      .font("Osaka", 12)
      .with(tab)
      .with([](pf::BevelButton& b) { b.SetIcon(Bundle::back()); })
      .on(&pf::BevelButton::Action, &W::BevelButton2_Action);
  add<pf::BevelButton>("BevelButton4", {210, 9, 100, 22}, LT)
      .noFocus()
      .caption("URL Generator")
      .help("連番URL生成")
      .font("Osaka", 12)
      .with(tab)
      .with([](pf::BevelButton& b) { b.SetIcon(Bundle::back()); })
      .on(&pf::BevelButton::Action, &W::BevelButton4_Action);
  // Wider than the frame on purpose of position: it runs from -1 to 522 in a width of 519, so its
  // side edges fall outside.
  add<pf::PagePanel>("PagePanel1", {-1, 36, 523, 325}, LTRB).pages(3);

  add<SelListBox>("ListBox1", {14, 39, 493, 280}, LTRB)
      .page(kPanel, kListPage)
      .tab(0)
      .headings({"URL List"})
      .multiSelect()
      .font("Osaka", 10)
      .with([](SelListBox& l) {
        // A drag of rows passes through ListBox1_DragRow, which sets p_DragCheck; the drop
        // handlers then skip the text, so the window's own rows are not added twice.
        l.SetEnableDrag(true);
        l.SetEnableDragReorder(true);
      })
      .on(&pf::Control::Open, &W::ListBox1_Open)
      .on(&pf::Control::KeyDown, &W::ListBox1_KeyDown)
      .on(&pf::Control::DropObject, &W::ListBox1_DropObject)
      .on(&pf::ListBox::DragRow, &W::ListBox1_DragRow)
      .on(&pf::ListBox::CellBackgroundPaint, &W::ListBox1_CellBackgroundPaint)
      .on(&pf::Control::ConstructContextualMenu, &W::ListBox1_ConstructContextualMenu)
      .on(&pf::Control::ContextualMenuAction, &W::ListBox1_ContextualMenuAction);
  // Shows the bare prefix until MP_ListCountPrint first runs and appends the number of rows.
  add<pf::Label>("StaticText1", {14, 330, 138, 18}, LRB)
      .page(kPanel, kListPage)
      .text(kCountLabel)
      .font("Osaka", 10);
  add<pf::BevelButton>("BevelButton10", {315, 330, 90, 22}, RB)
      .page(kPanel, kListPage)
      .noFocus()
      .caption("全削除")
      .help("リストのURLを全て削除します")
      .font("Osaka", 10)
      .with([](pf::BevelButton& b) { b.SetIcon(Bundle::back()); })
      .on(&pf::BevelButton::Action, &W::BevelButton10_Action);
  add<pf::BevelButton>("BevelButton9", {417, 330, 90, 22}, RB)
      .page(kPanel, kListPage)
      .noFocus()
      .caption("URL登録")
      .help("URLリストをダウンロードウィンドウに\r登録したり、抽出ウインドウへ登録します")
      .font("Osaka", 10)
      .with([](pf::BevelButton& b) { b.SetIcon(Bundle::back()); })
      .on(&pf::BevelButton::Action, &W::BevelButton9_Action);
}

void ScrapWindow::CreateEditor() {
  using namespace pf::layout;
  using W = ScrapWindow;
  // Has the same rectangle as ListBox1, so the page switch swaps one for the other in place.
  add<ContextTextArea>("EditField2", {14, 39, 493, 280}, LTRB)
      .page(kPanel, kEditorPage)
      .tab(0)
      .font("Osaka", 10)
      .on(&pf::Control::Open, &W::EditField2_Open)
      .on(&pf::Control::ConstructContextualMenu, &W::EditField2_ConstructContextualMenu)
      .on(&pf::Control::ContextualMenuAction, &W::EditField2_ContextualMenuAction);
  // Extraction adds to the rows already in the list and leaves the editor's text as it is.
  add<pf::PushButton>("PushButton1", {14, 330, 79, 20}, LB)
      .page(kPanel, kEditorPage)
      .tab(1)
      .caption("URL抽出")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton1_Action);
  add<pf::BevelButton>("BevelButton11", {315, 330, 90, 22}, RB)
      .page(kPanel, kEditorPage)
      .noFocus()
      .caption("全削除")
      .help("リストのURLを全て削除します")
      .font("Osaka", 10)
      .with([](pf::BevelButton& b) { b.SetIcon(Bundle::back()); })
      .on(&pf::BevelButton::Action, &W::BevelButton11_Action);
  add<pf::BevelButton>("BevelButton3", {417, 330, 90, 22}, RB)
      .page(kPanel, kEditorPage)
      .noFocus()
      .caption("書き出し...")
      .help("URLリストをファイルに書き出します")
      .font("Osaka", 10)
      .with([](pf::BevelButton& b) { b.SetIcon(Bundle::back()); })
      .on(&pf::BevelButton::Action, &W::BevelButton3_Action);
}

void ScrapWindow::CreateGenerator() {
  using namespace pf::layout;
  using W = ScrapWindow;
  auto label = [this](const char* name, pf::Rect r, const char* text, unsigned locks = LT) {
    add<pf::Label>(name, r, locks).page(kPanel, kGeneratorPage).text(text).font("Osaka", 12);
  };
  auto rowNumber = [this](const char* name, pf::Rect r, const char* text) {
    add<pf::Label>(name, r, LT)
        .page(kPanel, kGeneratorPage)
        .text(text)
        .font("System")
        .with([](pf::Label& l) { l.SetTextAlign(2); });
  };
  // Returns what add gives, so that each caller can chain its own TextChange handler.
  auto field = [this](const char* name, pf::Rect r, unsigned locks, int tab) {
    return add<allEditfield>(name, r, locks)
        .page(kPanel, kGeneratorPage)
        .tab(tab)
        .font("Osaka", 12)
        .menu("menu_all", &allEditfield::_menu_all_Action);
  };
  label("StaticText3", {42, 42, 187, 18}, "連番前URL :");
  rowNumber("StaticText8", {7, 67, 33, 20}, "(1)");
  field("allEditfield2", {40, 63, 466, 22}, LTR, 0)
      .on(&pf::TextField::TextChange, &W::allEditfield2_TextChange);
  label("StaticText4", {40, 97, 84, 18}, "連番開始 :");
  label("StaticText5", {160, 97, 84, 18}, "連番終了 :");
  label("StaticText14", {267, 97, 239, 18}, "( 0 - 100 形式と a - zzz 形式に対応)", LTR);
  rowNumber("StaticText9", {8, 125, 33, 20}, "(2)");
  field("allEditfield3", {40, 121, 84, 22}, LT, 1)
      .on(&pf::TextField::TextChange, &W::allEditfield3_TextChange);
  add<pf::Separator>("Separator1", {130, 123, 23, 18}, LT).page(kPanel, kGeneratorPage);
  field("allEditfield4", {160, 121, 84, 22}, LT, 2)
      .on(&pf::TextField::TextChange, &W::allEditfield4_TextChange);
  // Read only when the button is pushed, as mode 1 if ticked and 2 if not, so a change here does
  // not alter the pattern in (4).
  add<pf::CheckBox>("CheckBox1", {267, 122, 100, 20}, LT)
      .page(kPanel, kGeneratorPage)
      .tab(3)
      .caption("桁揃え")
      .help(
          "桁揃えをすると\r0-10 なら 00 , 01 , 02...となります\ra-zz なら aa , ab , "
          "ac...となります")
      .font("Osaka", 12);
  label("StaticText7", {42, 155, 187, 18}, "連番後URL（ない場合は空白に） :");
  rowNumber("StaticText10", {7, 180, 33, 20}, "(3)");
  field("allEditfield5", {40, 178, 466, 22}, LTR, 4)
      .on(&pf::TextField::TextChange, &W::allEditfield5_TextChange);
  add<pf::Label>("StaticText12", {141, 212, 239, 20}, LTR)
      .page(kPanel, kGeneratorPage)
      .text("↓↓↓↓")
      .font("System", 20)
      .with([](pf::Label& l) { l.SetTextAlign(2); });
  label("StaticText6", {40, 219, 133, 18}, "連番生成URL :");
  rowNumber("StaticText11", {7, 247, 33, 20}, "(4)");
  // This text, not fields (1) to (3), is what gets expanded, so it can be edited by hand. Return
  // or Enter here pushes PushButton2 if it is enabled.
  field("allEditfield1", {40, 243, 466, 22}, LTR, 5)
      .on(&pf::Control::KeyDown, &W::allEditfield1_KeyDown)
      .on(&pf::TextField::TextChange, &W::allEditfield1_TextChange);
  label("StaticText13", {40, 271, 133, 18}, "生成先 :");
  // PushButton2_Action asks only this button: when it is off, the result replaces the editor's
  // text.
  add<pf::RadioButton>("RadioButton1", {40, 294, 108, 20}, LT)
      .page(kPanel, kGeneratorPage)
      .tab(6)
      .caption("URL List")
      .font("Osaka", 12)
      .value(true);
  add<pf::RadioButton>("RadioButton2", {160, 294, 108, 20}, LT)
      .page(kPanel, kGeneratorPage)
      .tab(7)
      .caption("TextEdit")
      .font("Osaka", 12);
  // Starts disabled because the pattern is empty; allEditfield1_TextChange enables it while the
  // pattern holds both "[" and "]".
  add<pf::PushButton>("PushButton2", {378, 318, 128, 20}, TR)
      .page(kPanel, kGeneratorPage)
      .tab(8)
      .caption("連番URL生成")
      .font("Osaka", 12)
      .defaultButton()
      .disabled()
      .on(&pf::PushButton::Action, &W::PushButton2_Action);
}

// The lambdas hold a plain this, so they must not be called after the window is gone.
void ScrapWindow::AddMenuHandlers() {
  AddMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
  AddMenuHandler("EditPaste", [this] { return _EditPaste_Action(); });
  AddMenuHandler("menu_All", [this] { return _menu_All_Action(); });
  AddMenuHandler("menu_del", [this] { return _menu_del_Action(); });
  AddMenuHandler("menu_SelDel", [this] { return _menu_SelDel_Action(); });
  AddMenuHandler("menu_urlcopy", [this] { return _menu_urlcopy_Action(); });
  // The command's name and its method's name differ here; Event_EnableMenuItems enables it under
  // the menu's name.
  AddMenuHandler("menu_URLListExport", [this] { return _menu_kakidasi_Action(); });
}

void ScrapWindow::Event_Open() {
  AcceptFileDrop("special/any");
  AcceptFileDrop("text/plain");
  AcceptTextDrop();
  // The preference runs the other way round: 0 ticks the box, any other value clears it.
  CheckBox1->SetValue(myglobal::Pref.RenbanAddZero == 0);
}

// All scrap windows write the same four preference fields, so the last one closed decides what
// they hold. The result is false whether or not the application is quitting.
bool ScrapWindow::Event_CancelClose(bool) {
  prefa& p = myglobal::Pref;
  p.ScrapWindowTop = Top();
  p.ScrapWindowLeft = Left();
  p.ScrapWindowWidth = Width();
  p.ScrapWindowHeight = Height();
  return false;
}

void ScrapWindow::Event_Moved() {
  // update() only queues a paint, so a run of move events does not paint once for each.
  if (QWidget* w = TopWidget()) w->update();
}

// ---- Pages

void ScrapWindow::BevelButton1_Action(pf::BevelButton&) {
  MP_KirikaeURLlist();
}

void ScrapWindow::BevelButton2_Action(pf::BevelButton&) {
  MP_KirikaeEditor();
}

void ScrapWindow::BevelButton4_Action(pf::BevelButton&) {
  MP_KirikaeGenerator();
}

void ScrapWindow::MP_KirikaeURLlist() {
  ShowPage(0);
}

void ScrapWindow::MP_KirikaeEditor() {
  ShowPage(1);
}

void ScrapWindow::MP_KirikaeGenerator() {
  ShowPage(2);
}

// The page must be 0, 1 or 2: it indexes the array below without a check.
void ScrapWindow::ShowPage(int page) {
  // In page order, which is why BevelButton4 stands third, for the generator.
  pf::BevelButton* tabs[] = {&*BevelButton1, &*BevelButton2, &*BevelButton4};
  PagePanel1->SetValue(page);
  // Set even when the page is already showing, so pressing the current tab again leaves it
  // pressed.
  tabs[page]->SetValue(true);
  for (int i = 0; i < 3; ++i) {
    if (i == page) continue;
    tabs[i]->SetValue(false);
    tabs[i]->SetIcon(Bundle::back());
  }
  tabs[page]->SetIcon(Bundle::back2());
  // Drawn before the caller goes on: a long extraction or generation may follow.
  if (QWidget* w = TopWidget()) w->repaint();
}

void ScrapWindow::MP_EditorPageWith(const std::string& text) {
  // As the item settings window leaves it: the generator's tab is not touched.
  BevelButton2->SetValue(true);
  // Counted from 0, so this is the page the controls call kEditorPage.
  PagePanel1->SetValue(1);
  BevelButton1->SetValue(false);
  BevelButton1->SetIcon(Bundle::back());
  BevelButton2->SetIcon(Bundle::back2());
  EditField2->SetText(text);
}

// Decides whether menu items are enabled and the list exported. With a drop window open the order
// is drop window, then scrap window, so index 1 is compared; otherwise index 0.
bool ScrapWindow::IsFrontWindow() const {
  // The floating drop window heads the window order while it is open.
  const bool dropWindow = myglobal::g_DropWindowCheck[0] || myglobal::g_DropWindowCheck[1];
  return pf::Window::At(dropWindow ? 1 : 0).get() == this;
}
