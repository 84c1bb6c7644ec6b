// The download window's frame and its control tables: one row per control, in creation
// order, with the handlers bound as <Control>_<Event>.

#include "downloadwindow/DownloadWindow.h"

namespace {

// Builds the download window in a fixed sequence: Layout sets the frame at its collapsed height,
// then CreateControls runs four tables of controls and binds the menu commands. The tables give
// each control its rectangle, the edges it is locked to, its page and its handlers, and call
// helpers in between for sockets, shells and timers. PagePanel1 carries the list, script and
// cookie pages below the collapsed height. The script options are indexed groups sharing one name
// per kind, parked out of sight. Menu items are looked up by name whenever an accessor is called.
constexpr int kCollapsedHeight = 130;

}  // namespace

void DownloadWindow::Layout() {
  // Minimum and maximum height are both 130, so at first only the width can change, from 400 up to
  // 32000.
  ApplyFrame({.title = "Downloader",
              .width = 455,
              .height = kCollapsedHeight,
              .minWidth = 400,
              .minHeight = kCollapsedHeight,
              .maxWidth = 32000,
              .maxHeight = kCollapsedHeight,  // taller only once expanded
              .kind = pf::FrameKind::Textured,
              .placement = pf::Placement::MainScreen});
}

// The order of the four parts matters: PagePanel1 from the first is named as the page owner by the
// option popups and cookie controls of the second. Inside the tables too, a container is added
// before the controls that name it as page or parent.
void DownloadWindow::CreateControls() {
  _CreateControls0();
  _CreateControls1();
  _CreateControls2();
  _CreateControls3();
  // Bound after the controls, because the commands work on them: the CRC import, for one, ends up
  // reading the rows of ListBox1.
  AddMenuHandlers();
}

// The page panel, the list page and the script page with its parked option rows.
void DownloadWindow::_CreateControls0() {
  using namespace pf::layout;
  using W = DownloadWindow;
  // Rectangles are left, top, width, height. The panel runs from -307 to 460, past both edges of
  // the 455 wide window, and the strip left of 0 is where the option rows are parked. Its top at
  // 173 lies below the collapsed height of 130, so none of it shows until the window is expanded.
  add<pf::PagePanel>("PagePanel1", {-307, 173, 767, 407}, LTRB)
      .pages(3)
      .tab(56)
      .on(&pf::PagePanel::Change, &W::PagePanel1_Change);
  // All three controls of page 1 start hidden, unlike the cookie list on page 3. Bringing the page
  // to the front is therefore not enough; they also have to be made visible.
  add<pf::BevelButton>("BevelButton3", {401, 493, 40, 22}, RB)
      .page("PagePanel1", 1)
      .hidden()
      .noFocus()
      .caption("追加")
      .icon("back.pct")
      .help("左の入力欄に入力されたURLをリストに追加します")
      .font("Osaka", 10)
      .on(&pf::BevelButton::Action, &W::BevelButton3_Action);
  // The INDEX column has no width but must stay filled: its cell is the key of the row's record in
  // p_ListInfo. MP_CRCListRead, for example, reads Cell(r, 1) and stores the hash under
  // ItemStore::Key(key, 17). The visible URL cannot replace it, since it may lack the login part.
  add<SelListBox>("ListBox1", {12, 179, 429, 308}, LTRB)
      .page("PagePanel1", 1)
      .tab(1)
      .hidden()
      .columns(2)
      .headings({"URL List", "INDEX"})
      .widths("100%,0")
      .multiSelect()
      .help("ダウンロード順番待ちアイテムリスト")
      .font("System", 11)
      .with([](SelListBox& l) {
        // Rows can be dragged out as well as moved within the list, so a drop may carry the
        // window's own rows; p_DragCheck lets the window's drop handler tell the two apart.
        l.SetEnableDrag(true);
        l.SetEnableDragReorder(true);
      })
      .on(&pf::ListBox::CellBackgroundPaint, &W::ListBox1_CellBackgroundPaint)
      .on(&pf::ListBox::DoubleClick, &W::ListBox1_DoubleClick)
      .on(&pf::ListBox::MouseDown, &W::ListBox1_MouseDown)
      .on(&pf::ListBox::KeyDown, &W::ListBox1_KeyDown)
      .on(&pf::ListBox::DropObject, &W::ListBox1_DropObject)
      .on(&pf::ListBox::Open, &W::ListBox1_Open)
      .on(&pf::ListBox::DragRow, &W::ListBox1_DragRow)
      .on(&pf::ListBox::ConstructContextualMenu, &W::ListBox1_ConstructContextualMenu)
      .on(&pf::ListBox::ContextualMenuAction, &W::ListBox1_ContextualMenuAction);
  add<allEditfield>("EditField2", {12, 493, 382, 22}, LRB)
      .page("PagePanel1", 1)
      .tab(2)
      .hidden()
      .help("新しいURLを追加する場合はここに入力してください")
      .font("System", 11)
      .menu("menu_all", &allEditfield::_menu_all_Action)
      .with([](allEditfield& f) { f.SetKeepsLineEnds(true); })  // a pasted list, one URL a line
      .on(&pf::TextField::MouseDown, &W::EditField2_MouseDown)
      .on(&pf::TextField::KeyDown, &W::EditField2_KeyDown)
      .on(&pf::TextField::Open, &W::EditField2_Open);
  // Locked to the left and top only, so the script page keeps its size when the window grows,
  // while the lists on the other two pages stretch with it.
  add<pf::GroupBox>("GroupBox1", {12, 177, 429, 351}, LT)
      .page("PagePanel1", 2)
      .tab(0)
      .caption("アドレス変換")
      .font("Osaka", 12);
  add<pf::Label>("ScriptStaticText", {25, 344, 404, 36}, LT)
      .parent("GroupBox1")
      .page("PagePanel1", 2)
      .tab(0)
      .multiline()
      .font("Osaka", 10);
  add<pf::CheckBox>("ScriptCheckBox1", {25, 215, 169, 20}, LT)
      .parent("GroupBox1")
      .page("PagePanel1", 2)
      .tab(1)
      .caption("ダウンロード直前に変換")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::ScriptCheckBox1_Action);
  // Four of the five columns have no width: their cells are out of the user's sight but can still
  // be read by code, as with the index column of ListBox1.
  add<pf::ListBox>("ScriptListBox1", {24, 245, 405, 95}, LT)
      .parent("GroupBox1")
      .page("PagePanel1", 2)
      .tab(2)
      .columns(5)
      .widths("*,0,0,0,0")
      .help("登録スクリプト一覧")
      .font("System", 11)
      .with([](pf::ListBox& l) { l.SetDefaultRowHeight(16); })
      .on(&pf::ListBox::CellBackgroundPaint, &W::ScriptListBox1_CellBackgroundPaint)
      .on(&pf::ListBox::CellClick, &W::ScriptListBox1_CellClick)
      .on(&pf::ListBox::Change, &W::ScriptListBox1_Change);
  // Stands above ScriptCheckBox1 (top 196 against 215) although it is added later; the tab numbers
  // in this group follow the order of creation, not the position.
  add<pf::CheckBox>("ScriptCheckBox2", {25, 196, 169, 20}, LT)
      .parent("GroupBox1")
      .page("PagePanel1", 2)
      .tab(3)
      .caption("アドレス変換スクリプトを使用")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::ScriptCheckBox2_Action);
  add<pf::PushButton>("ScriptPushButton1", {337, 219, 90, 18}, LT)
      .parent("GroupBox1")
      .page("PagePanel1", 2)
      .tab(4)
      .caption("再読込")
      .font("System", 10)
      .on(&pf::PushButton::Action, &W::ScriptPushButton1_Action);
  // Reaches down to 521 (384 + 137), which stays inside the group box ending at 528.
  add<pf::Placard>("Placard1", {19, 384, 416, 137}, LT)
      .parent("GroupBox1")
      .page("PagePanel1", 2)
      .tab(5)
      .hidden();
  add<pf::CheckBox>("ScriptCheckBox3", {337, 196, 92, 20}, LT)
      .parent("GroupBox1")
      .page("PagePanel1", 2)
      .tab(6)
      .caption("デバッグ")
      .help(
          "アドレス変換スクリプトの開発用です。\r通常チェックを入れる必要はありません。\r"
          "デバッグモードではログウインドウのフリーの部分に\r通信ログを出力します。")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::ScriptCheckBox3_Action);
  // The tab numbers of the option controls follow this calling order: 1 to 4 for index 0 of each
  // kind, 5 and 6 for two more popups, then 7 to 10 for labels, 11 to 14 for check boxes and 15 to
  // 18 for fields. Changing the order here means changing the tables below as well.
  AddPopupOption(0);
  AddLabelOption(0);
  AddFieldOption(0);
  AddCheckOption(0);
  AddPopupOption(1);
  AddPopupOption(2);
  for (int i = 1; i <= 4; ++i) AddLabelOption(i);
  for (int i = 1; i <= 4; ++i) AddCheckOption(i);
  for (int i = 1; i <= 4; ++i) AddFieldOption(i);
}

// The script option rows wait left of the window, inside the part of the page panel that
// is never on screen, until a script declares them.
namespace {

// Holds only what differs within one kind of option; the size is the same for the whole kind and
// is set in its Add method.
struct OptionPlace {
  int left, top, tab;
};
// With a width of 100 the popups end at -155, so they lie wholly left of the window yet inside the
// panel, which begins at -307.
constexpr OptionPlace kPopupOption[5] = {
    {-255, 186, 1}, {-255, 218, 5}, {-255, 254, 6}, {-255, 285, 20}, {-255, 317, 19}};
// Labels are 60 wide and end at -72 or, for index 1, at -76.
constexpr OptionPlace kLabelOption[5] = {
    {-132, 194, 2}, {-136, 218, 7}, {-132, 248, 8}, {-132, 279, 9}, {-132, 317, 10}};
// Fields are 80 wide and end at -49, the closest any parked option comes to the window's edge.
constexpr OptionPlace kFieldOption[5] = {
    {-129, 353, 3}, {-129, 384, 15}, {-129, 419, 16}, {-129, 451, 17}, {-129, 478, 18}};
// The tops equal those of the fields, so check box and field of one index share a row: the box
// ends at -143 and the field starts at -129.
constexpr OptionPlace kCheckOption[5] = {
    {-255, 353, 4}, {-255, 384, 11}, {-255, 419, 12}, {-255, 451, 13}, {-255, 478, 14}};

}  // namespace

// The index must be 0 to 4, as the table is read without a check. It also goes to add, which makes
// the popups one group under a single name with one shared handler.
void DownloadWindow::AddPopupOption(int i) {
  const OptionPlace& p = kPopupOption[i];
  add<pf::PopupMenu>("PopupMenuOption", i, {p.left, p.top, 100, 20}, pf::layout::LT)
      .page("PagePanel1", 2)
      .tab(p.tab)
      .disabled()
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &DownloadWindow::PopupMenuOption_Change);
}

// Labels take no input, so this kind alone has no handler and is not disabled.
void DownloadWindow::AddLabelOption(int i) {
  const OptionPlace& p = kLabelOption[i];
  add<pf::Label>("StaticTextOption", i, {p.left, p.top, 60, 20}, pf::layout::LT)
      .page("PagePanel1", 2)
      .tab(p.tab)
      .text("Option Text")
      .font("Osaka", 10);
}

// Starts disabled like the popups and check boxes, so a parked option cannot be typed into before
// it is put to use.
void DownloadWindow::AddFieldOption(int i) {
  const OptionPlace& p = kFieldOption[i];
  add<pf::TextField>("EditFieldOption", i, {p.left, p.top, 80, 20}, pf::layout::LT)
      .page("PagePanel1", 2)
      .tab(p.tab)
      .disabled()
      .font("System", 10)
      .on(&pf::TextField::TextChange, &DownloadWindow::EditFieldOption_TextChange);
}

// The caption is only a filler until the option is given its own. The width of 112 includes the
// box itself.
void DownloadWindow::AddCheckOption(int i) {
  const OptionPlace& p = kCheckOption[i];
  add<pf::CheckBox>("CheckBoxOption", i, {p.left, p.top, 112, 20}, pf::layout::LT)
      .page("PagePanel1", 2)
      .tab(p.tab)
      .caption("Option CheckBox")
      .disabled()
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &DownloadWindow::CheckBoxOption_Action);
}

// The last two option popups, the cookie page, the URL field, the download button, the
// status lines, the progress bars and the probe, single and segment sockets.
void DownloadWindow::_CreateControls1() {
  using namespace pf::layout;
  using W = DownloadWindow;
  // Index 4 comes before 3 on purpose of the tab numbers, which are 19 and 20 in that order. Only
  // after these two calls do all five popups exist.
  AddPopupOption(4);
  AddPopupOption(3);
  // The column order is fixed by the cookie methods: MP_CookieReload fills URL then cookie text,
  // and MP_CookieCustomise joins the cells in the same order. The list takes the same rectangle as
  // ListBox1, on another page.
  add<SelListBox>("CookieListBox", {12, 179, 429, 308}, LTRB)
      .page("PagePanel1", 3)
      .tab(0)
      .columns(2)
      .headings({"Cookie URL", "Cookie"})
      .widths("50%,50%")
      .multiSelect()
      .help("ウインドウクッキー")
      .font("System", 11)
      .with([](SelListBox& l) {
        l.SetEnableDrag(true);
        l.SetEnableDragReorder(true);
      })
      .on(&pf::ListBox::CellBackgroundPaint, &W::CookieListBox_CellBackgroundPaint)
      .on(&pf::ListBox::KeyDown, &W::CookieListBox_KeyDown)
      .on(&pf::ListBox::DropObject, &W::CookieListBox_DropObject)
      .on(&pf::ListBox::Open, &W::CookieListBox_Open)
      .on(&pf::ListBox::DragRow, &W::CookieListBox_DragRow)
      .on(&pf::ListBox::ConstructContextualMenu, &W::CookieListBox_ConstructContextualMenu)
      .on(&pf::ListBox::ContextualMenuAction, &W::CookieListBox_ContextualMenuAction);
  add<pf::PushButton>("CookiePushButton1", {12, 496, 80, 20}, LB)
      .page("PagePanel1", 3)
      .tab(1)
      .caption("Reload")
      .font("System", 11)
      .on(&pf::PushButton::Action, &W::CookiePushButton1_Action);
  add<pf::PushButton>("CookiePushButton2", {110, 496, 100, 20}, LB)
      .page("PagePanel1", 3)
      .tab(2)
      .caption("Add Cookie")
      .font("System", 11)
      .on(&pf::PushButton::Action, &W::CookiePushButton2_Action);
  // The only cookie button locked to the right, so it follows the list's right edge when the
  // window is widened while the other three stay at the left.
  add<pf::PushButton>("CookiePushButton3", {340, 496, 100, 20}, RB)
      .page("PagePanel1", 3)
      .tab(3)
      .caption("Save Cookie")
      .font("System", 11)
      .on(&pf::PushButton::Action, &W::CookiePushButton3_Action);
  add<pf::PushButton>("CookiePushButton4", {228, 496, 100, 20}, LB)
      .page("PagePanel1", 3)
      .tab(4)
      .caption("Delete Cookie")
      .font("System", 11)
      .on(&pf::PushButton::Action, &W::CookiePushButton4_Action);
  add<allEditfield>("EditField1", {86, 11, 280, 22}, LTR)
      .tab(3)
      .help("ここにダウンロードしたいURLを入力して下さい")
      .font("System", 11)
      .menu("menu_all", &allEditfield::_menu_all_Action)
      // Pasted lines go to the queue; the current URL stays whole.
      .with([](allEditfield& f) {
        // EditField2 sets only the first of these two, so its pasted lines remain in the field.
        f.SetKeepsLineEnds(true);
        f.SetLinesLeave(true);
      })
      .on(&pf::TextField::MouseDown, &W::EditField1_MouseDown)
      .on(&pf::TextField::TextChange, &W::EditField1_TextChange)
      .on(&pf::TextField::Open, &W::EditField1_Open);
  // One button serves for starting and stopping: CurlSegmentStart changes its caption to 中止 once a
  // split download is running.
  add<pf::PushButton>("PushButton1", {330, 94, 111, 22}, TR)
      .tab(10)
      .caption("ダウンロード")
      .defaultButton()
      .help("Dwonload")
      .font("System")
      .on(&pf::PushButton::Action, &W::PushButton1_Action);
  // The maximum of 100 lets curlShell1_DownloadProcess pass its percentage straight in. The bar
  // stays hidden until a start event shows it.
  add<pf::ProgressBar>("ProgressBar1", {12, 59, 428, 12}, LTR).hidden().maximum(100);
  add<pf::Label>("StaticText2", {124, 36, 62, 20}, LT)
      .tab(8)
      .text("ファイル名 :")
      .with([](pf::Label& l) { l.SetTextAlign(2); })
      .font("Osaka", 10);
  add<pf::Label>("StaticText3", {12, 89, 33, 20}, LT).tab(11).text("状況 :").font("Osaka", 10);
  // Carries the remaining time, speed and received amount in one line, so it grows with the
  // window. It ends at 318, short of the download button at 330.
  add<pf::Label>("StaticText4", {48, 89, 270, 20}, LTR).tab(12).font("Osaka", 10);
  add<pf::Label>("StaticText5", {193, 36, 247, 20}, LTR).tab(9).font("Osaka", 10);
  // The busy wheel and the click area over it belong to the file-name line.
  add<pf::ProgressWheel>("ChasingArrows1", {422, 38, 16, 16}, TR)
      .parent("StaticText5")
      .tab(0)
      .hidden();
  // Shares the wheel's top left corner and is two pixels larger each way, so a click anywhere on
  // the wheel lands in it.
  add<pf::Canvas>("StopCanvas", {422, 38, 18, 18}, TR)
      .parent("StaticText5")
      .noFocus()
      .on(&pf::Canvas::MouseDown, &W::StopCanvas_MouseDown);
  add<pf::BevelButton>("BevelButton6", {395, 11, 22, 22}, TR)
      .tab(5)
      .noFocus()
      .icon("openfolder.pct")
      .help("ダウンロードフォルダを開きます")
      .font("System", 12)
      .on(&pf::BevelButton::Action, &W::BevelButton6_Action);
  MakeSegmentSockets();
  MakeProbeAndSingleSockets();
  // One bar for each segment, with the segment number as index: SpeedcurlShell_DownloadStart shows
  // ProgressBar2(k) and SpeedcurlShell_Completed hides it. The lefts are 12, 99, 186, 273 and 360,
  // which leaves gaps of 7, and the last bar ends at 440 like ProgressBar1 above. Being locked
  // left and top, they do not stretch with it.
  for (int i = 0; i < 5; ++i) {
    add<pf::ProgressBar>("ProgressBar2", i, {12 + 87 * i, 75, 80, 12}, LT).hidden().maximum(100);
  }
  add<EditCMenu>("EditCMenu1", {0, 0, 0, 0});
}

// The rest of the top area, the shells, the page-source pool, the link import and the
// first timers.
void DownloadWindow::_CreateControls2() {
  using namespace pf::layout;
  using W = DownloadWindow;
  MakeSegmentCheckTimer();
  add<pf::PopupMenu>("PopupMenu1", {372, 13, 20, 21}, TR)
      .tab(4)
      .disabled()
      .help("URL履歴")
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::PopupMenu1_Change);
  add<pf::BevelButton>("BevelButton1", {11, 11, 22, 22}, LT)
      .tab(0)
      .noFocus()
      .icon("Info.pct")
      .help("ダウンロードインフォメーション")
      .font("System", 12)
      .on(&pf::BevelButton::Action, &W::BevelButton1_Action);
  MakeInformationSocket();
  add<pf::CheckBox>("CheckBox1", {10, 36, 62, 20}, LT)
      .tab(6)
      .caption("分割DL")
      .help("高速な分割ダウンロードを行います")
      .value(true)
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox1_Action);
  // No handler is bound, so ticking the box changes nothing but its own state.
  add<pf::CheckBox>("CheckBox2", {72, 36, 54, 20}, LT)
      .tab(7)
      .caption("cURL")
      .help("cURL Engine")
      .font("Osaka", 10);
  MakeShells();
  add<pf::BevelButton>("BevelButton2", {36, 11, 22, 22}, LT)
      .tab(1)
      .noFocus()
      .icon("Spref.pct")
      .help("設定")
      .with([](pf::BevelButton& b) { b.SetHasMenu(true); })
      .font("System", 12)
      .on(&pf::BevelButton::Open, &W::BevelButton2_Open)
      .on(&pf::BevelButton::Action, &W::BevelButton2_Action);
  // Shows the message that the CRC or MD5 value matched, written by curlShell1_Completed.
  add<pf::Label>("StaticText1", {110, 108, 215, 16}, LTR).tab(15).font("Osaka", 10);
  MakeSourcePool();
  // This icon is only the first one: MP_Browser replaces it with that of the preferred browser and
  // leaves it alone when the preference has no icon.
  add<pf::BevelButton>("BevelButton7", {61, 11, 22, 22}, LT)
      .tab(2)
      .noFocus()
      .icon("extractor.pct")
      .help("クイックメニュー")
      .with([](pf::BevelButton& b) { b.SetHasMenu(true); })
      .font("Osaka", 10)
      .on(&pf::BevelButton::Action, &W::BevelButton7_Action)
      .on(&pf::BevelButton::Open, &W::BevelButton7_Open);
  // Runs from -7 to 460 and so overlaps both side edges of the window at its starting width; it is
  // not locked to the right and does not grow.
  add<pf::Separator>("Separator1", {-7, -2, 467, 4}, LT)
      .hidden()
      .on(&pf::Separator::Open, &W::Separator1_Open);
  MakeLinkImport();
  // Created with the window; nothing reads or writes it.
  add<pf::TextField>("EditField3", {-100, -100, 80, 22}, LT).hidden().noFocus();
  MakeAutoDownloadTimer();
}

// The remaining timers, the item counter, the disclosure triangle, the script-page button
// and the page selector below the collapsed height.
void DownloadWindow::_CreateControls3() {
  using namespace pf::layout;
  using W = DownloadWindow;
  MakeRetryAndIntervalTimers();
  add<pf::Label>("StaticText6", {32, 108, 72, 16}, LT).tab(14).font("Osaka", 10);
  MakeLastTimers();
  // Its lower edge at 125 is the lowest of the controls visible in the collapsed window of 130.
  // The separator and page selector that follow start at 144 and come into view only when it is
  // taller.
  add<pf::DisclosureTriangle>("DisclosureTriangle1", {11, 107, 18, 18}, LT)
      .tab(13)
      .noFocus()
      .help("URL List")
      .on(&pf::DisclosureTriangle::Action, &W::DisclosureTriangle1_Action);
  add<pf::BevelButton>("BevelButton8", {419, 11, 22, 22}, TR)
      .tab(58)
      .noFocus()
      .icon("ScriptIcon.bmp")
      .on(&pf::BevelButton::Action, &W::BevelButton8_Action);
  // Fills the row from the page selector to the right edge and takes up the extra width, as the
  // selector itself is locked to the left.
  add<pf::Separator>("Separator2", {330, 144, 111, 24}, LTR).tab(59);
  // The labels stand in the order of the panel's pages: list on 1, script on 2, cookies on 3.
  // Moving a label means moving its page too.
  add<pf::SegmentedControl>("SegmentedControl1", {12, 144, 313, 24}, LT)
      .tab(57)
      .items({"URL List", "Script", "Cookie"})
      .on(&pf::SegmentedControl::Action, &W::SegmentedControl1_Action)
      .on(&pf::SegmentedControl::Open, &W::SegmentedControl1_Open);
}

// ---- Menu items of the application's menu bar, by name ------------------------------------

namespace {

// Searches the menu bar anew on each call, so no item pointer is kept that a changed menu could
// leave stale. Without a menu bar it throws instead of returning null.
pf::MenuItem* FindItem(const pf::Window& w, const char* name) {
  auto bar = w.GetMenuBar();
  if (!bar) throw pf::NilObjectException();
  return bar->Child(name);
}

}  // namespace

// #Name turns the accessor's own name into the search text: menu_del() looks for "menu_del".
// Renaming an accessor therefore also changes which item it finds, and the odd spellings have to
// match the names in the menu.
#define QUORVIN_WINDOW_MENU_ITEM(Name)         \
  pf::MenuItem* DownloadWindow::Name() const { \
    return FindItem(*this, #Name);             \
  }
// Each name here needs a const member declared in DownloadWindow, or the definition does not
// compile.
QUORVIN_WINDOW_MENU_ITEM(menu_Extra)
QUORVIN_WINDOW_MENU_ITEM(menu_apple)
QUORVIN_WINDOW_MENU_ITEM(menu_HP)
QUORVIN_WINDOW_MENU_ITEM(menu_Window)
QUORVIN_WINDOW_MENU_ITEM(menu_WindowClose)
QUORVIN_WINDOW_MENU_ITEM(UntitledMenu14)
QUORVIN_WINDOW_MENU_ITEM(menu_Scrap)
QUORVIN_WINDOW_MENU_ITEM(menu_Errorlog)
QUORVIN_WINDOW_MENU_ITEM(menu_logwindow)
QUORVIN_WINDOW_MENU_ITEM(menu_ScriptWindow)
QUORVIN_WINDOW_MENU_ITEM(menu_DropWindow)
QUORVIN_WINDOW_MENU_ITEM(UntitledMenu2)
QUORVIN_WINDOW_MENU_ITEM(menu_SaveDLWindowS)
QUORVIN_WINDOW_MENU_ITEM(menu_DownloadWindow)
QUORVIN_WINDOW_MENU_ITEM(menu_Download)
QUORVIN_WINDOW_MENU_ITEM(menu_DLfolderOpen)
QUORVIN_WINDOW_MENU_ITEM(menu_Edit)
QUORVIN_WINDOW_MENU_ITEM(menu_Preference)
QUORVIN_WINDOW_MENU_ITEM(UntitledMenu7)
QUORVIN_WINDOW_MENU_ITEM(menu_del)
QUORVIN_WINDOW_MENU_ITEM(menu_SelDel)
QUORVIN_WINDOW_MENU_ITEM(UntitledMenu8)
QUORVIN_WINDOW_MENU_ITEM(menu_ItemInfo)
QUORVIN_WINDOW_MENU_ITEM(UntitledMenu9)
QUORVIN_WINDOW_MENU_ITEM(menu_All)
QUORVIN_WINDOW_MENU_ITEM(UntitledMenu10)
QUORVIN_WINDOW_MENU_ITEM(EditClear)
QUORVIN_WINDOW_MENU_ITEM(EditPaste)
QUORVIN_WINDOW_MENU_ITEM(menu_urlcopy)
QUORVIN_WINDOW_MENU_ITEM(EditCopy)
QUORVIN_WINDOW_MENU_ITEM(EditCut)
QUORVIN_WINDOW_MENU_ITEM(UntitledMenu11)
QUORVIN_WINDOW_MENU_ITEM(EditUndo)
QUORVIN_WINDOW_MENU_ITEM(UntitledMenu15)
QUORVIN_WINDOW_MENU_ITEM(menu_File)
QUORVIN_WINDOW_MENU_ITEM(QuorvinQuit)
QUORVIN_WINDOW_MENU_ITEM(UntitledMenu13)
QUORVIN_WINDOW_MENU_ITEM(menu_CRCListInport)
QUORVIN_WINDOW_MENU_ITEM(menu_URLListExport)
#undef QUORVIN_WINDOW_MENU_ITEM

// The window's own commands, bound by item name.
void DownloadWindow::AddMenuHandlers() {
  // Only the names bound here run a command of this window; having an accessor above does not bind
  // an item. The names are plain strings, so the compiler does not notice a misspelt one. Each
  // handler captures this and must not be called after the window is gone.
  AddMenuHandler("EditPaste", [this] { return _EditPaste_Action(); });
  AddMenuHandler("menu_URLListExport", [this] { return _menu_URLListExport_Action(); });
  AddMenuHandler("menu_SelDel", [this] { return _menu_SelDel_Action(); });
  AddMenuHandler("menu_del", [this] { return _menu_del_Action(); });
  AddMenuHandler("menu_All", [this] { return _menu_All_Action(); });
  AddMenuHandler("menu_urlcopy", [this] { return _menu_urlcopy_Action(); });
  AddMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
  // Item and method names differ here: menu_CRCListInport runs the CRC list reader, which asks for
  // a file and applies it through MP_HashListApply.
  AddMenuHandler("menu_CRCListInport", [this] { return _menu_CRCListRead_Action(); });
  AddMenuHandler("menu_ItemInfo", [this] { return _menu_ItemInfo_Action(); });
  AddMenuHandler("menu_ScriptWindow", [this] { return _menu_ScriptWindow_Action(); });
}
