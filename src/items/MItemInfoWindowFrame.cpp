// The item settings sheet's frame: a fixed 469 x 433 sheet with one tab panel of four tabs
// and the two buttons below it; every control at its place in content coordinates.

#include "app/myglobal.h"
#include "items/MItemInfoWindow.h"

namespace {

// The panel and the controls on its pages take the name from here, so the two cannot drift apart.
constexpr const char* kTabs = "TabPanel1";

}  // namespace

// The sockets do not exist yet: MakeMembers creates them, and until then the socket accessors
// would dereference null pointers.
MItemInfoWindow::MItemInfoWindow() = default;

MItemInfoWindow::~MItemInfoWindow() {
  // Nothing the probe still holds may reach a window that is going.
  if (probe_) {
    probe_->DownloadInfo = nullptr;
    probe_->DownloadError = nullptr;
    probe_->Error = nullptr;
  }
  // The handlers capture a bare this, and a socket can outlive the window if something else shares
  // it. The null test covers a window destroyed before MakeMembers ran.
  for (auto* s : {cookies_.get(), forms_.get()}) {
    if (!s) continue;
    s->HTMLform = nullptr;
    s->GetCookie = nullptr;
    s->FormRedirect = nullptr;
    s->DownloadError = nullptr;
    s->Error = nullptr;
  }
}

// The factory captures nothing, so registering it keeps no window alive; each call makes a new
// sheet.
void MItemInfoWindow::Install() {
  ItemInfoSheet::SetFactory([] { return pf::NewWindow<MItemInfoWindow>(); });
}

// Minimum, maximum and actual size are equal because the controls have fixed places. There is no
// close box, so the button row has to offer the way out.
void MItemInfoWindow::Layout() {
  ApplyFrame({.title = "",
              .width = 469,
              .height = 433,
              .minWidth = 469,
              .minHeight = 433,
              .maxWidth = 469,
              .maxHeight = 433,
              .kind = pf::FrameKind::Sheet,
              .visible = true,
              .resizable = false,
              .closeBox = false});
}

// The panel is created before the controls that name it as their page. MakeMembers follows the
// controls because the socket handlers use them, for example to hide a wheel.
void MItemInfoWindow::CreateControls() {
  using namespace pf::layout;
  // The panel reaches down to 8 + 378 = 386, which leaves the strip below it for the button row at
  // 398.
  add<pf::TabPanel>(kTabs, {8, 8, 453, 378}, LT)
      .items({"設定1", "設定2", "設定3", "設定4"})
      .tab(0)
      .font("Osaka", 10);
  _CreateControls0();
  _CreateControls1();
  _CreateControls2();
  MakeMembers();
  AddMenuHandlers();
}

void MItemInfoWindow::_CreateControls0() {
  using namespace pf::layout;
  using W = MItemInfoWindow;
  // Pages count from 1, in the order of the panel's captions, whereas tab positions and popup rows
  // count from 0.
  constexpr int kPage = 1;
  const auto menuAll = &allEditfield::_menu_all_Action;

  // Children keep content coordinates even with a parent: BevelButton1 at 29, 53 sits 9 right of
  // and 21 below this corner. Moving a box therefore means moving each control in it as well. Tab
  // positions, by contrast, start again inside the box.
  add<pf::GroupBox>("GroupBox1", {20, 32, 429, 75}, LT)
      .page(kTabs, kPage)
      .tab(0)
      .caption("URL")
      .font("Osaka", 10);
  add<pf::BevelButton>("BevelButton1", {29, 53, 22, 22}, LT)
      .parent("GroupBox1")
      .page(kTabs, kPage)
      .noFocus()
      .icon("Info.pct")
      .help("ダウンロードインフォメーション")
      .font("Osaka", 10)
      .on(&pf::BevelButton::Action, &W::BevelButton1_Action);
  // The text fields share one mouse handler, except allEditfield9, which reports text changes
  // instead. PushButton8_Action overwrites this field with the address selected on tab 設定3.
  add<allEditfield>("EditField1", {54, 53, 385, 22}, LT)
      .parent("GroupBox1")
      .page(kTabs, kPage)
      .tab(1)
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText3", {57, 80, 336, 20}, LT)
      .parent("GroupBox1")
      .page(kTabs, kPage)
      .font("Osaka", 10);
  // The wheels start hidden. StartFetch shows the two on tab 設定3, and the fetch handlers hide them
  // again.
  add<pf::ProgressWheel>("ChasingArrows2", {32, 80, 16, 16}, LT)
      .parent("GroupBox1")
      .page(kTabs, kPage)
      .hidden();
  add<pf::PushButton>("PushButton6", {399, 81, 40, 19}, LT)
      .parent("GroupBox1")
      .page(kTabs, kPage)
      .tab(2)
      .caption("置換")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton6_Action);

  add<pf::GroupBox>("GroupBox12", {20, 111, 429, 54}, LT)
      .page(kTabs, kPage)
      .tab(1)
      .caption("プロキシ")
      .font("Osaka", 10);
  // ProxyFromField reads this field when a fetch starts, so an edit counts for the next fetch at
  // once, before "設定" writes anything to the items.
  add<allEditfield>("EditField2", {31, 134, 381, 22}, LT)
      .parent("GroupBox12")
      .page(kTabs, kPage)
      .tab(0)
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  // A narrow chooser beside its field. It gets no rows here, since they come from a stored list at
  // run time. The right edge, 420 + 19 = 439, lines up with EditField1 at 54 + 385.
  add<pf::PopupMenu>("PopupMenu3", {420, 135, 19, 20}, LT)
      .parent("GroupBox12")
      .page(kTabs, kPage)
      .tab(1)
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::PopupMenu3_Change);

  add<pf::GroupBox>("GroupBox2", {21, 170, 428, 54}, LT)
      .page(kTabs, kPage)
      .tab(2)
      .caption("Referer")
      .font("Osaka", 10);
  add<allEditfield>("EditField6", {31, 193, 381, 22}, LT)
      .parent("GroupBox2")
      .page(kTabs, kPage)
      .tab(0)
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::PopupMenu>("PopupMenu5", {420, 195, 19, 20}, LT)
      .parent("GroupBox2")
      .page(kTabs, kPage)
      .tab(1)
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::PopupMenu5_Change);

  // This box and GroupBox8 share the lower part of the page: it ends at 21 + 160 = 181, the other
  // begins at 188, and both end at 228 + 147 = 375.
  add<pf::GroupBox>("GroupBox4", {21, 228, 160, 147}, LT)
      .page(kTabs, kPage)
      .tab(3)
      .caption("BASIC認証")
      .font("Osaka", 10);
  // StartFetch passes the row number itself to the socket as AuthorizationOption: 0 to send on
  // request, 1 to send every time. Reordering the rows would change what a fetch does.
  add<pf::PopupMenu>("PopupMenu13", {30, 250, 141, 20}, LT)
      .parent("GroupBox4")
      .page(kTabs, kPage)
      .tab(0)
      .rows({"リクエスト時に送信", "毎回送信"})
      .value(0)
      .font("Osaka", 10);
  add<pf::PopupMenu>("PopupMenu7", {30, 283, 141, 20}, LT)
      .parent("GroupBox4")
      .page(kTabs, kPage)
      .tab(1)
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::PopupMenu7_Change);
  add<pf::Label>("StaticText8", {30, 315, 35, 20}, LT)
      .parent("GroupBox4")
      .page(kTabs, kPage)
      .text("ID:")
      .font("Osaka", 10);
  // An ID alone has no effect on a fetch; StartFetch takes the pair over once the password field
  // is filled.
  add<allEditfield>("allEditfield1", {69, 313, 102, 22}, LT)
      .parent("GroupBox4")
      .page(kTabs, kPage)
      .tab(2)
      .font("Osaka", 10)
      .with([](allEditfield& f) { f.SetAlignment(3); })
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText9", {30, 344, 35, 20}, LT)
      .parent("GroupBox4")
      .page(kTabs, kPage)
      .text("PASS:")
      .font("Osaka", 10);
  // A password field: the text is kept as stored, but never shown over a shoulder.
  add<allEditfield>("allEditfield2", {69, 342, 102, 22}, LT)
      .parent("GroupBox4")
      .page(kTabs, kPage)
      .tab(3)
      .font("Osaka", 10)
      .with([](allEditfield& f) {
        f.SetAlignment(3);
        // This changes the display, not the value: StartFetch reads the field with Text() and
        // hands the result to the socket as the password.
        f.SetPassword(true);
      })
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);

  add<pf::GroupBox>("GroupBox8", {188, 228, 262, 147}, LT)
      .page(kTabs, kPage)
      .tab(4)
      .caption("保存")
      .font("Osaka", 10);
  add<pf::Label>("StaticText1", {199, 249, 61, 20}, LT)
      .parent("GroupBox8")
      .page(kTabs, kPage)
      .text("ファイル名 :")
      .font("Osaka", 10);
  add<allEditfield>("EditField7", {261, 250, 181, 20}, LT)
      .parent("GroupBox8")
      .page(kTabs, kPage)
      .tab(0)
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  // The preset is a row number, so a row inserted at the top would turn the default from resuming
  // into something else.
  add<pf::PopupMenu>("PopupMenu1", {199, 275, 243, 20}, LT)
      .parent("GroupBox8")
      .page(kTabs, kPage)
      .tab(1)
      .rows({"同名ファイルはレジュームする", "同名ファイルはダウンロードしない",
             "同名ファイルは上書きする", "同名ファイルは連番名を付ける"})
      .value(0)
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::PopupMenu1_Change);
  add<pf::PushButton>("PushButton3", {198, 300, 93, 20}, LT)
      .parent("GroupBox8")
      .page(kTabs, kPage)
      .tab(2)
      .caption("フォルダ選択...")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton3_Action);
  add<pf::PopupMenu>("PopupMenu4", {299, 300, 20, 20}, LT)
      .parent("GroupBox8")
      .page(kTabs, kPage)
      .tab(3)
      .font("Osaka", 12)
      .on(&pf::PopupMenu::Change, &W::PopupMenu4_Change);
  // The second half repeats the first with the date added: row n + 5 is row n plus the date. Row
  // 2, one level up, thus pairs with row 7, date and one level up. A new choice has to keep both
  // halves in step, and inserting one shifts the numbers of the rows after it.
  add<pf::PopupMenu>("PopupMenu6", {325, 301, 116, 20}, LT)
      .parent("GroupBox8")
      .page(kTabs, kPage)
      .tab(4)
      .rows({"フォルダ作成なし", "ディレクトリ全て", "一つ上位", "ルート", "ルート&一つ上位",
             "日付け", "日付け&ディレクトリ", "日付け&一つ上位", "日付け&ルート",
             "日付け&ルート&一つ上位"})
      .value(0)
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::PopupMenu6_Change);
  // Several lines are allowed because a folder path can be longer than the 242 pixels of one line.
  // The label ends at 326 + 48 = 374, just inside the box's lower edge at 375.
  add<pf::Label>("StaticText6", {198, 326, 242, 48}, LT)
      .parent("GroupBox8")
      .page(kTabs, kPage)
      .text("場所:")
      .multiline()
      .font("Osaka", 9);
}

// The texts given to the number fields below are what they show until something else is set. The
// units stand in separate labels, so a field's text is the bare number.
void MItemInfoWindow::_CreateControls1() {
  using namespace pf::layout;
  using W = MItemInfoWindow;
  constexpr int kPage = 2;
  const auto menuAll = &allEditfield::_menu_all_Action;

  add<pf::GroupBox>("GroupBox6", {21, 40, 159, 50}, LT)
      .page(kTabs, kPage)
      .tab(0)
      .caption("ダウンロードサイズ制限")
      .font("Osaka", 10);
  // Nine characters allow at most 999999999, which still fits a signed 32-bit integer; a tenth
  // digit could pass its limit of 2147483647.
  add<allEditfield>("allEditfield5", {31, 61, 55, 20}, LT)
      .parent("GroupBox6")
      .page(kTabs, kPage)
      .tab(0)
      .text("0")
      .font("Geneva CY", 10)
      .with([](allEditfield& f) { f.SetLimitText(9); })
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText14", {90, 61, 88, 20}, LT)
      .parent("GroupBox6")
      .page(kTabs, kPage)
      .text("Byte以下は無視")
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox7", {187, 40, 130, 50}, LT)
      .page(kTabs, kPage)
      .tab(1)
      .caption("リダイレクト制限")
      .font("Osaka", 10);
  // StartFetch looks at the box when a fetch begins, so the ban on redirects also holds for the
  // cookie and form fetches, not just for the items.
  add<pf::CheckBox>("CheckBox8", {200, 61, 112, 20}, LT)
      .parent("GroupBox7")
      .page(kTabs, kPage)
      .tab(0)
      .caption("リダイレクトを禁止")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox8_Action);

  add<pf::GroupBox>("GroupBox10", {324, 40, 124, 50}, LT)
      .page(kTabs, kPage)
      .tab(2)
      .caption("バッファサイズ")
      .font("Osaka", 10);
  // Three characters cap the entry at 999, counted in KB as the label beside it says.
  add<allEditfield>("allEditfield6", {335, 61, 64, 20}, LT)
      .parent("GroupBox10")
      .page(kTabs, kPage)
      .tab(0)
      .text("64")
      .font("Geneva CY", 10)
      .with([](allEditfield& f) { f.SetLimitText(3); })
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText18", {404, 61, 34, 20}, LT)
      .parent("GroupBox10")
      .page(kTabs, kPage)
      .text("KB")
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox9", {20, 94, 297, 50}, LT)
      .page(kTabs, kPage)
      .tab(3)
      .caption("リトライ")
      .font("Osaka", 10);
  // This is the number of retries, and EditField4 beside it holds the seconds between them. With
  // both presets, five retries wait 5 x 5 = 25 seconds in all, not counting the attempts
  // themselves.
  add<allEditfield>("allEditfield3", {30, 116, 55, 20}, LT)
      .parent("GroupBox9")
      .page(kTabs, kPage)
      .tab(0)
      .text("5")
      .font("Geneva CY", 10)
      .with([](allEditfield& f) { f.SetAlignment(3); })
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText4", {90, 116, 16, 20}, LT)
      .parent("GroupBox9")
      .page(kTabs, kPage)
      .text("回")
      .font("Osaka", 10);
  add<allEditfield>("EditField4", {119, 116, 58, 20}, LT)
      .parent("GroupBox9")
      .page(kTabs, kPage)
      .tab(1)
      .text("5")
      .help("再試行の間隔です")
      .font("Geneva CY", 10)
      .with([](allEditfield& f) { f.SetAlignment(3); })
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText12", {184, 116, 37, 20}, LT)
      .parent("GroupBox9")
      .page(kTabs, kPage)
      .text("秒間隔")
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox13", {324, 94, 124, 50}, LT)
      .page(kTabs, kPage)
      .tab(4)
      .caption(" タイムアウト")
      .font("Osaka", 10);
  // Counted in seconds, like the retry interval, and separate from it.
  add<allEditfield>("allEditfield4", {335, 116, 64, 20}, LT)
      .parent("GroupBox13")
      .page(kTabs, kPage)
      .tab(0)
      .text("5")
      .help("タイムアウト時間")
      .font("Geneva CY", 10)
      .with([](allEditfield& f) { f.SetAlignment(3); })
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText7", {404, 116, 16, 20}, LT)
      .parent("GroupBox13")
      .page(kTabs, kPage)
      .text("秒")
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox3", {21, 148, 428, 50}, LT)
      .page(kTabs, kPage)
      .tab(5)
      .caption("User Agent")
      .font("Osaka", 10);
  // An empty field does not blank the agent of a fetch: StartFetch then leaves the socket's own
  // value in place.
  add<allEditfield>("EditField3", {31, 170, 382, 20}, LT)
      .parent("GroupBox3")
      .page(kTabs, kPage)
      .tab(0)
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  // The one popup of the sheet with an Open handler as well as a Change handler; the other
  // choosers connect Change at most.
  add<pf::PopupMenu>("PopupMenu2", {422, 170, 20, 20}, LT)
      .parent("GroupBox3")
      .page(kTabs, kPage)
      .tab(1)
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Open, &W::PopupMenu2_Open)
      .on(&pf::PopupMenu::Change, &W::PopupMenu2_Change);

  add<pf::GroupBox>("GroupBox11", {21, 202, 428, 70}, LT)
      .page(kTabs, kPage)
      .tab(6)
      .caption("ダウンロード後処理")
      .font("Osaka", 10);
  add<pf::Label>("StaticText2", {31, 219, 179, 20}, LT)
      .parent("GroupBox11")
      .page(kTabs, kPage)
      .text("CRC32 / MD5ハッシュ をチェック")
      .font("Osaka", 10);
  // One field takes either checksum. Written in hex, a CRC32 has 8 digits and an MD5 has 32.
  add<allEditfield>("allEditfield7", {31, 244, 407, 20}, LT)
      .parent("GroupBox11")
      .page(kTabs, kPage)
      .tab(0)
      .help("CRC / MD5ハッシュ 入力欄")
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);

  add<pf::GroupBox>("GroupBox15", {21, 276, 428, 99}, LT)
      .page(kTabs, kPage)
      .tab(7)
      .caption("特殊ダウンロード(フォームを使用したダウンロードなど)")
      .font("Osaka", 10);
  // No handler is attached, so a click changes nothing but the box itself until other code reads
  // its value.
  add<pf::CheckBox>("CheckBox1", {31, 304, 100, 20}, LT)
      .parent("GroupBox15")
      .page(kTabs, kPage)
      .tab(0)
      .caption("POSTで送信")
      .font("Osaka", 10);
  // The sole text field without the shared mouse handler; edits run allEditfield9_TextChange
  // instead. The \r characters in the help text break its lines.
  add<allEditfield>("allEditfield9", {136, 304, 302, 50}, LT)
      .parent("GroupBox15")
      .page(kTabs, kPage)
      .tab(1)
      .help(
          "POST用文字列入力欄。\rこの文字列は「設定3」の「フォーム」や\r「クッキー」設定で取得して"
          "ください")
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::TextChange, &W::allEditfield9_TextChange);
}

// Two pages are built here, so each control states its page number itself. The button row gives
// none and therefore belongs to no tab.
void MItemInfoWindow::_CreateControls2() {
  using namespace pf::layout;
  using W = MItemInfoWindow;
  const auto menuAll = &allEditfield::_menu_all_Action;

  add<pf::GroupBox>("GroupBox5", {20, 40, 429, 165}, LT)
      .page(kTabs, 3)
      .tab(0)
      .caption("クッキー")
      .font("Osaka", 10);
  add<pf::PushButton>("PushButton4", {30, 66, 55, 20}, LT)
      .parent("GroupBox5")
      .page(kTabs, 3)
      .tab(0)
      .caption("取得")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton4_Action);
  // Removes the selected row from the list. StartFetch reads the rows afresh, so a removed cookie
  // is missing from the next fetch of either group.
  add<pf::PushButton>("PushButton5", {94, 66, 55, 20}, LT)
      .parent("GroupBox5")
      .page(kTabs, 3)
      .tab(1)
      .caption("削除")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton5_Action);
  add<pf::ProgressWheel>("ChasingArrows1", {161, 69, 16, 16}, LT)
      .parent("GroupBox5")
      .page(kTabs, 3)
      .hidden();
  // The text serves three purposes: the address to fetch, the page a form window is told its forms
  // came from, and the origin of cookies handed to the download window. For the last it is cut
  // after its final slash, so "dir/page.html" gives "dir/".
  add<allEditfield>("EditField5", {182, 66, 256, 22}, LT)
      .parent("GroupBox5")
      .page(kTabs, 3)
      .tab(2)
      .help("クッキー取得URL入力欄")
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  // The rows are working data, not just a display: the fetches send them, PushButton9 hands them
  // on, and the copy command reads the selected one.
  add<SelListBox>("ListBox2", {30, 99, 410, 65}, LT)
      .parent("GroupBox5")
      .page(kTabs, 3)
      .tab(3)
      .help("クッキー一覧")
      .font("Osaka", 10)
      .on(&pf::ListBox::CellBackgroundPaint, &W::ListBox2_CellBackgroundPaint);
  // Replaces the download window's whole jar with the listed cookies, and does so at once, without
  // waiting for "設定".
  add<pf::PushButton>("PushButton9", {30, 172, 179, 20}, LT)
      .parent("GroupBox5")
      .page(kTabs, 3)
      .tab(4)
      .caption("DLウインドウにクッキーを設定")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton9_Action);

  add<pf::GroupBox>("GroupBox14", {20, 209, 429, 166}, LT)
      .page(kTabs, 3)
      .tab(1)
      .caption("フォーム")
      .font("Osaka", 10);
  add<pf::PushButton>("PushButton7", {30, 236, 55, 20}, LT)
      .parent("GroupBox14")
      .page(kTabs, 3)
      .tab(0)
      .caption("取得")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton7_Action);
  add<pf::ProgressWheel>("ChasingArrows3", {94, 240, 16, 16}, LT)
      .parent("GroupBox14")
      .page(kTabs, 3)
      .hidden();
  // Selecting a row enables PushButton8, and losing the selection disables it, through
  // ListBox1_Change. An answer delivered to CookieSocket2_FormRedirect replaces the rows.
  add<SelListBox>("ListBox1", {30, 268, 408, 66}, LT)
      .parent("GroupBox14")
      .page(kTabs, 3)
      .tab(1)
      .help("URL一覧")
      .font("Osaka", 10)
      .on(&pf::ListBox::CellBackgroundPaint, &W::ListBox1_CellBackgroundPaint)
      .on(&pf::ListBox::Change, &W::ListBox1_Change);
  // Disabled until CookieSocket2_FormRedirect has stored a page source, so the menu cannot be used
  // before there is something to show. Its rows are added in the Open handler.
  add<pf::BevelButton>("BevelButton2", {224, 343, 121, 21}, LT)
      .parent("GroupBox14")
      .page(kTabs, 3)
      .noFocus()
      .caption("HTMLソース解析")
      .disabled()
      .with([](pf::BevelButton& b) { b.SetHasMenu(true); })
      .font("Osaka", 10)
      .on(&pf::Control::Open, &W::BevelButton2_Open)
      .on(&pf::BevelButton::Action, &W::BevelButton2_Action);
  // This field and PushButton8 lie over GroupBox14 but have no parent, so their tab positions 2
  // and 3 count on the page, after the two boxes at 0 and 1. Moving the box into another place or
  // page leaves them behind unless they are changed too.
  add<allEditfield>("allEditfield8", {119, 236, 319, 22}, LT)
      .page(kTabs, 3)
      .tab(2)
      .help("フォーム取得URL入力欄")
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  // Starts disabled because no row is selected yet; PushButton8_Action also checks the selection
  // itself before it touches the URL field.
  add<pf::PushButton>("PushButton8", {356, 343, 82, 20}, LT)
      .page(kTabs, 3)
      .tab(3)
      .caption("URL置換")
      .disabled()
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton8_Action);

  add<pf::TextArea>("TextArea1", {20, 75, 429, 71}, LT).page(kTabs, 4).tab(0).font("System");
  add<pf::Label>("Label1", {20, 50, 231, 20}, LT)
      .page(kTabs, 4)
      .text("ダウンロード履歴コメント：")
      .font("System");

  // Without a page the button stays visible on each tab. Its tab position follows the panel's 0,
  // and its right edge, 357 + 92 = 449, matches the group boxes.
  add<pf::PushButton>("PushButton1", {357, 398, 92, 20}, LT)
      .tab(1)
      .caption("設定")
      .defaultButton()
      .font("Osaka", 12)
      .on(&pf::PushButton::Action, &W::PushButton1_Action);
  // As the cancel button it answers the keyboard's cancel key, the counterpart of the default
  // button beside it.
  add<pf::PushButton>("PushButton2", {253, 398, 92, 20}, LT)
      .tab(2)
      .caption("キャンセル")
      .cancelButton()
      .font("Osaka", 12)
      .on(&pf::PushButton::Action, &W::PushButton2_Action);
}

// Must run once the window is owned by a shared pointer. In the constructor weak_from_this would
// give an empty pointer, and the checks below would then drop each event.
void MItemInfoWindow::MakeMembers() {
  using namespace pf::layout;
  // Events reach the window only while it is open.
  std::weak_ptr<pf::Window> weak = weak_from_this();
  // Wraps a handler of any argument list so that it runs while the window exists and is open;
  // otherwise the event is dropped without a trace.
  auto guard = [weak](auto fn) {
    return [weak, fn](auto&&... args) {
      // The lock is held for the whole call, so the window survives even if the handler closes it
      // and the last other owner lets go.
      auto keep = weak.lock();
      if (keep && keep->IsOpen()) fn(std::forward<decltype(args)>(args)...);
    };
  };
  // This socket gets no FormRedirect handler, and forms_ below gets no GetCookie handler: cookies
  // are listed from the cookie group alone, and answers to sent forms come from the form group.
  cookies_ = std::make_shared<CookieSocket>();
  cookies_->HTMLform =
      guard([this](CookieSocket& s, const std::string& f) { CookieSocket1_HTMLform(s, f); });
  cookies_->GetCookie =
      guard([this](CookieSocket& s, const std::string& c) { CookieSocket1_GetCookie(s, c); });
  cookies_->DownloadError = guard([this](CookieSocket& s, int code, const std::string& name) {
    CookieSocket1_DownloadError(s, code, name);
  });
  cookies_->Error = guard([this](CookieSocket& s) { CookieSocket1_Error(s); });
  probe_ = std::make_shared<InfoDownloadSocket>();
  // The same open-window check, written out. The date that the probe reports as its last argument
  // is not passed on.
  probe_->DownloadInfo = [weak, this](InfoDownloadSocket& s, double size, const std::string& name,
                                      int version, const std::string& url, const std::string& head,
                                      const std::optional<pf::Date>&) {
    auto keep = weak.lock();
    if (keep && keep->IsOpen()) InfoDownloadSocket2_DownloadInfo(s, size, name, version, url, head);
  };
  // Just the code goes on to the handler; the four texts that come with it are dropped.
  probe_->DownloadError = [weak, this](InfoDownloadSocket& s, int code, const std::string&,
                                       const std::string&, const std::string&, const std::string&) {
    auto keep = weak.lock();
    if (keep && keep->IsOpen()) InfoDownloadSocket2_DownloadError(s, code);
  };
  // The handler takes no socket, so this adapter drops the argument.
  probe_->Error = [weak, this](pf::TCPSocket&) {
    auto keep = weak.lock();
    if (keep && keep->IsOpen()) InfoDownloadSocket2_Error();
  };
  // A zero-sized rectangle, since the control takes up no place in the layout.
  add<EditCMenu>("EditCMenu1", {0, 0, 0, 0});
  forms_ = std::make_shared<CookieSocket>();
  // The flag tells the handler how to read the text: a single address when true, otherwise a full
  // answer with header and body.
  forms_->FormRedirect = guard([this](CookieSocket& s, const std::string& text, bool redirect) {
    CookieSocket2_FormRedirect(s, text, redirect);
  });
  forms_->HTMLform =
      guard([this](CookieSocket& s, const std::string& f) { CookieSocket2_HTMLform(s, f); });
  forms_->Error = guard([this](CookieSocket& s) { CookieSocket2_Error(s); });
  forms_->DownloadError = guard([this](CookieSocket& s, int code, const std::string& name) {
    CookieSocket2_DownloadError(s, code, name);
  });
}
