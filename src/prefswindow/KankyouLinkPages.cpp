// Page 3 "URL抽出" (link import and the clipboard watcher, each with its filter set) and
// page 4 "認証" (the list of sites that get Basic authorization).

#include "prefswindow/Kankyou.h"

// A group is added before the controls that name it in parent(). Child positions use the same
// coordinates as the group and not offsets inside it: the group at left 310 is 270 wide, and its
// children start at 318. Moving a group therefore means moving each of its children as well. The
// tab() numbers start again at 0 inside each group.
void Kankyou::_CreateControls2() {
  using namespace pf::layout;
  using W = Kankyou;
  constexpr int kPage = 3;

  add<pf::GroupBox>("GroupBox44", {26, 49, 270, 177}, LT)
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("URLリンクインポート")
      .font("Osaka", 12);
  // The ticks given here and for CheckBox72 are just starting values. LoadLinkPages replaces them
  // with HrefCheck and SrcCheck when the window opens.
  add<pf::CheckBox>("CheckBox71", {33, 71, 106, 20}, LT)
      .parent("GroupBox44")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("HREF タグ")
      .value(true)
      .font("Osaka", 10);
  add<pf::CheckBox>("CheckBox72", {33, 94, 106, 20}, LT)
      .parent("GroupBox44")
      .page("TabPanel1", kPage)
      .tab(1)
      .caption("SRC タグ")
      .value(true)
      .font("Osaka", 10);
  add<pf::CheckBox>("CheckBox73", {33, 117, 227, 20}, LT)
      .parent("GroupBox44")
      .page("TabPanel1", kPage)
      .tab(2)
      .caption("同一ホスト内のリンクのみ抽出")
      .font("Osaka", 10);
  // The master of PopupMenu24. The handler must be attached here, because loading sets the box's
  // value and leaves the popup to follow through Action.
  add<pf::CheckBox>("CheckBox74", {33, 149, 105, 20}, LT)
      .parent("GroupBox44")
      .page("TabPanel1", kPage)
      .tab(3)
      .caption("フィルタリング")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox74_Action);
  add<pf::Label>("StaticText26", {33, 173, 71, 20}, LT)
      .parent("GroupBox44")
      .page("TabPanel1", kPage)
      .tab(4)
      .text("適用フィルタ ：")
      .font("Osaka", 10);
  // Starts disabled to match the unticked CheckBox74; if the stored setting is off, no change of
  // the box may come to disable it. The popup gets no rows here, yet LoadLinkPages chooses one by
  // its stored index, so the rows have to be filled in before that call or the choice falls to
  // none.
  add<pf::PopupMenu>("PopupMenu24", {33, 196, 250, 18}, LT)
      .parent("GroupBox44")
      .page("TabPanel1", kPage)
      .tab(5)
      .disabled()
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox41", {310, 49, 270, 177}, LT)
      .page("TabPanel1", kPage)
      .tab(1)
      .caption("クリップボード監視")
      .font("Osaka", 12);
  // Works like CheckBox74 in the other group but with its own popup, so the clipboard and the link
  // import can use different filter sets.
  add<pf::CheckBox>("CheckBox6", {318, 71, 178, 20}, LT)
      .parent("GroupBox41")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("クリップボードにURLがあれば登録")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox6_Action);
  add<pf::Label>("StaticText24", {318, 94, 71, 20}, LT)
      .parent("GroupBox41")
      .page("TabPanel1", kPage)
      .tab(1)
      .text("適用フィルタ ：")
      .font("Osaka", 10);
  // Disabled at first for the same reason as PopupMenu24. Its row comes from ClipboardFilterIndex.
  add<pf::PopupMenu>("PopupMenu23", {318, 117, 250, 18}, LT)
      .parent("GroupBox41")
      .page("TabPanel1", kPage)
      .tab(2)
      .disabled()
      .font("Osaka", 10);
}

void Kankyou::_CreateControls3() {
  using namespace pf::layout;
  using W = Kankyou;
  // Each page() call below takes this number, and a control given another one would belong to a
  // different page of TabPanel1.
  constexpr int kPage = 4;
  // One handler pointer shared by the three entry fields, so their menu_all item behaves alike in
  // each.
  const auto menuAll = &allEditfield::_menu_all_Action;

  add<pf::GroupBox>("GroupBox27", {26, 50, 555, 346}, LT)
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("BASIC認証マネージャ")
      .help(
          "BASIC認証を行うサイト（URL）を管理します。\r認証はダウンロードURLに応じて自動的に\r"
          "登録された認証リストから適用されます。")
      .font("Osaka", 12);
  add<pf::CheckBox>("CheckBox40", {37, 77, 82, 20}, LT)
      .parent("GroupBox27")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("認証を行う")
      .help("チェックを入れるとダウンロードURLに応じて\r認証リストから自動的に適用します。")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox40_Action);
  // The order of these rows is part of the saved settings, because AuthorizationOption is used as
  // a row index: 0 sends the authorization when the server asks for it, 1 sends it every time. New
  // rows belong at the end, or stored choices change their meaning.
  add<pf::PopupMenu>("PopupMenu2", {127, 77, 343, 20}, LT)
      .parent("GroupBox27")
      .page("TabPanel1", kPage)
      .tab(1)
      .rows({"サーバから認証リクエストがあれば送信する", "認証リクエストがなくても毎回送信する"})
      .value(0)
      .font("Osaka", 10);
  add<pf::Label>("StaticText13", {37, 114, 82, 20}, LT)
      .parent("GroupBox27")
      .page("TabPanel1", kPage)
      .tab(2)
      .text("登録サイトURL:")
      .with([](pf::Label& l) { l.SetTextAlign(3); })
      .help(
          "認証を行うサイトのURLを登録します。\r登録されたURLと前方一致する全てのURLに認証を行いま"
          "す。"
          "\r例: http://www.example.com/ を登録すると\rその下の全てのアドレスに認証を行います。")
      .font("Osaka", 10);
  // The numbers of the three fields do not follow their order on the page: allEditfield4 takes the
  // URL, allEditfield2 the ID and allEditfield3 the password. PushButton8_Action reads them in
  // that order.
  add<allEditfield>("allEditfield4", {127, 114, 343, 20}, LT)
      .parent("GroupBox27")
      .page("TabPanel1", kPage)
      .tab(3)
      .help("登録サイト入力欄\rURL以外は入力しないでください。")
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText11", {37, 141, 82, 20}, LT)
      .parent("GroupBox27")
      .page("TabPanel1", kPage)
      .tab(4)
      .text("ID :")
      .with([](pf::Label& l) { l.SetTextAlign(3); })
      .font("Osaka", 10);
  // This field may stay empty. PushButton8_Action insists on the URL and the password but accepts
  // an entry without an ID.
  add<allEditfield>("allEditfield2", {127, 141, 343, 20}, LT)
      .parent("GroupBox27")
      .page("TabPanel1", kPage)
      .tab(5)
      .help("ユーザID/ログイン 入力欄")
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText12", {37, 169, 82, 20}, LT)
      .parent("GroupBox27")
      .page("TabPanel1", kPage)
      .tab(6)
      .text("PASS :")
      .with([](pf::Label& l) { l.SetTextAlign(3); })
      .font("Osaka", 10);
  // A password is never shown in clear, neither while typed nor in the list below.
  add<allEditfield>("allEditfield3", {127, 169, 343, 20}, LT)
      .parent("GroupBox27")
      .page("TabPanel1", kPage)
      .tab(7)
      .help("パスワード入力欄")
      .with([](allEditfield& f) { f.SetPassword(true); })
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  // Adds a row to ListBox1 and nothing more. The settings record gets the entry when
  // MP_AuthorizationListWrite runs.
  add<pf::PushButton>("PushButton8", {492, 142, 75, 18}, LT)
      .parent("GroupBox27")
      .page("TabPanel1", kPage)
      .tab(8)
      .caption("登録")
      .help("認証を行いたいサイトやURLをリストに登録します。")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton8_Action);
  add<pf::PushButton>("PushButton9", {492, 169, 75, 18}, LT)
      .parent("GroupBox27")
      .page("TabPanel1", kPage)
      .tab(9)
      .caption("削除")
      .help("認証リストから選択された項目を削除します。")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton9_Action);
  // Column 2 shows bullets; the password itself sits in the hidden column 3.
  add<pf::ListBox>("ListBox1", {37, 208, 533, 173}, LT)
      .parent("GroupBox27")
      .page("TabPanel1", kPage)
      .tab(10)
      .columns(4)
      .headings({"登録サイトURL", "ID", "PASS", ""})
      .widths("*,120,120,0")
      .help("認証リストです")
      .font("Osaka", 10);
  // Comes after the list in tab order although it stands above it, at top 186 against 208.
  add<pf::Label>("StaticText30", {37, 186, 82, 20}, LT)
      .parent("GroupBox27")
      .page("TabPanel1", kPage)
      .tab(11)
      .text("認証リスト")
      .font("Osaka", 10);
}
