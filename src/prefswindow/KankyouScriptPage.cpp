// Page 7 "スクリプト": which user script serves download registration, folder creation and
// the referer, and the URL-translation scripts with their option panel.

#include "prefswindow/Kankyou.h"

namespace {

// Holds only left and top; the loop that creates the option rows gives each kind of control its
// own fixed size.
struct Place {
  int left, top;
};
// The option rows wait right of the window until a script's options place them.
constexpr Place kPopupOption[5] = {{630, 63}, {629, 88}, {630, 120}, {629, 149}, {629, 181}};
// Each label parks clear of its popup: popup 0 starts at 630 and is 100 wide, so it ends at 730,
// and its label begins at 768.
constexpr Place kLabelOption[5] = {{768, 63}, {765, 88}, {763, 118}, {763, 150}, {763, 181}};
constexpr Place kCheckOption[5] = {{630, 232}, {630, 257}, {630, 286}, {630, 318}, {630, 350}};
constexpr Place kFieldOption[5] = {{754, 231}, {754, 257}, {754, 286}, {754, 318}, {754, 350}};

}  // namespace

// Adds the controls in tab order, each group box before the controls that name it as parent.
// Nothing is loaded from the settings here; StoreScriptPage reads the controls back when OK is
// pressed.
void Kankyou::_CreateControls6() {
  using namespace pf::layout;
  using W = Kankyou;
  constexpr int kPage = 7;
  // One counter runs through the whole page, and the lambda below advances it by reference.
  // GroupBox21 gets 0, CheckBox33 1 and PopupMenu10 2, so GroupBox22 starts at 3; a control added
  // in the middle shifts the tab index of those after it.
  int tab = 0;
  // One script group: its box, "use" or "add to menu" check box and the script chooser.
  auto scriptGroup = [&](const char* box, pf::Rect r, const char* caption, const char* help,
                         const char* check, pf::Rect checkRect, const char* checkCaption,
                         bool fixed, const char* popup, pf::Rect popupRect) {
    add<pf::GroupBox>(box, r, LT)
        .page("TabPanel1", kPage)
        .tab(tab++)
        .caption(caption)
        .help(help)
        .font("Osaka", 12);
    auto c = add<pf::CheckBox>(check, checkRect, LT)
                 .parent(box)
                 .page("TabPanel1", kPage)
                 .tab(tab++)
                 .caption(checkCaption)
                 .value(fixed)
                 .font("Osaka", 10);
    if (fixed) c.disabled();  // shown ticked, nothing reads it
    add<pf::PopupMenu>(popup, popupRect, LT)
        .parent(box)
        .page("TabPanel1", kPage)
        .tab(tab++)
        .font("Osaka", 10);
  };
  // This is the one group with fixed = false: its check box can be changed, and StoreScriptPage
  // saves it as ScriptDLtourokuCheck.
  scriptGroup("GroupBox21", {28, 50, 240, 110}, "DLウインドウURL登録フィルタ",
              "ダウンロードウインドウにURLを登録する時に\rフィルタリングするスクリプトです",
              "CheckBox33", {40, 84, 169, 20}, "スクリプトを使用", false, "PopupMenu10",
              {40, 119, 216, 20});
  scriptGroup("GroupBox22", {28, 171, 240, 110}, "DLフォルダ作成",
              "ダウンロード時にフォルダを作成する\rスクリプトです", "CheckBox34",
              {40, 205, 169, 20}, "選択メニューに追加", true, "PopupMenu11", {40, 240, 216, 20});
  // The chooser starts disabled, yet StoreScriptPage still saves its text as ScriptSelDLFolder.
  PopupMenu11->SetEnabled(false);
  scriptGroup("GroupBox24", {28, 291, 240, 110}, "Referer",
              "独自のReferer設定を追加するスクリプトです", "CheckBox36", {40, 325, 169, 20},
              "選択メニューに追加", true, "PopupMenu13", {40, 360, 216, 20});
  // scriptGroup attaches no handler to its chooser, so the one for this popup is set here, after
  // the popup has been added.
  PopupMenu13->Change = [this] { PopupMenu13_Change(*PopupMenu13); };

  add<pf::GroupBox>("GroupBox42", {282, 50, 298, 351}, LT)
      .page("TabPanel1", kPage)
      .tab(tab++)
      .caption("アドレス変換")
      .font("Osaka", 12);
  add<pf::CheckBox>("CheckBox65", {295, 69, 169, 20}, LT)
      .parent("GroupBox42")
      .page("TabPanel1", kPage)
      .tab(tab++)
      .caption("アドレス変換スクリプトを使用")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox65_Action);
  // Has no handler: the state is only read on OK, as URLTranslationTiming 1 or 0.
  add<pf::CheckBox>("CheckBox66", {296, 92, 169, 20}, LT)
      .parent("GroupBox42")
      .page("TabPanel1", kPage)
      .tab(tab++)
      .caption("ダウンロード直前に変換")
      .font("Osaka", 10);
  add<pf::PushButton>("PushButton15", {476, 92, 90, 18}, LT)
      .parent("GroupBox42")
      .page("TabPanel1", kPage)
      .tab(tab++)
      .caption("再読込")
      .font("System", 10)
      .on(&pf::PushButton::Action, &W::PushButton15_Action);
  // Five columns of which only the first is visible: "*" takes the full width and the four
  // zero-width ones can carry further texts of a row unseen.
  add<pf::ListBox>("ListBox2", {294, 118, 274, 95}, LT)
      .parent("GroupBox42")
      .page("TabPanel1", kPage)
      .tab(tab++)
      .columns(5)
      .widths("*,0,0,0,0")
      .help("登録スクリプト一覧")
      .font("System", 11)
      .on(&pf::ListBox::CellBackgroundPaint, &W::ListBox2_CellBackgroundPaint)
      .on(&pf::ListBox::CellClick, &W::ListBox2_CellClick)
      .on(&pf::ListBox::Change, &W::ListBox2_Change);
  add<pf::Label>("StaticText25", {295, 217, 273, 36}, LT)
      .parent("GroupBox42")
      .page("TabPanel1", kPage)
      .tab(tab++)
      .multiline()
      .font("Osaka", 10);
  add<pf::Placard>("Placard1", {289, 257, 284, 137}, LT)
      .parent("GroupBox42")
      .page("TabPanel1", kPage)
      .tab(tab++)
      .hidden();
  // Saved as Debug; ScriptClass writes its debug and script error lines only while that value is
  // 1.
  add<pf::CheckBox>("CheckBox78", {476, 69, 92, 20}, LT)
      .parent("GroupBox42")
      .page("TabPanel1", kPage)
      .tab(tab++)
      .caption("デバッグ")
      .help(
          "アドレス変換スクリプトの開発用です。\r通常チェックを入れる必要はありません。\r"
          "デバッグモードではログウインドウのフリーの部分に\r通信ログを出力します。")
      .font("Osaka", 10);

  // The option rows wait right of the window until a clicked script's declaration places them.
  for (int i = 0; i < 5; ++i) {
    // The five popups share one name and one handler and differ by the index i. They start
    // disabled, and they are tied to the page but to no group box.
    add<pf::PopupMenu>("PopupMenuOption", i, {kPopupOption[i].left, kPopupOption[i].top, 100, 20})
        .page("TabPanel1", kPage)
        .tab(tab++)
        .disabled()
        .font("Osaka", 10)
        .on(&pf::PopupMenu::Change, &W::PopupMenuOption_Change);
    add<pf::Label>("StaticTextOption", i, {kLabelOption[i].left, kLabelOption[i].top, 60, 20})
        .page("TabPanel1", kPage)
        .tab(tab++)
        .text("Option Text")
        .font("Osaka", 10);
    add<pf::CheckBox>("CheckBoxOption", i, {kCheckOption[i].left, kCheckOption[i].top, 112, 20})
        .page("TabPanel1", kPage)
        .tab(tab++)
        .caption("Option CheckBox")
        .disabled()
        .font("Osaka", 10)
        .on(&pf::CheckBox::Action, &W::CheckBoxOption_Action);
    add<pf::TextField>("EditFieldOption", i, {kFieldOption[i].left, kFieldOption[i].top, 80, 20})
        .page("TabPanel1", kPage)
        .tab(tab++)
        .disabled()
        .font("Osaka", 10)
        .on(&pf::TextField::TextChange, &W::EditFieldOption_TextChange);
  }
}
