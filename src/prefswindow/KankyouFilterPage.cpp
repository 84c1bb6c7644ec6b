// Page 2 "フィルタ": the filter-set manager. One set is shown at a time; its three buttons
// write "FilterPref" at once, so the window's OK stores nothing of this page.

#include "prefswindow/Kankyou.h"

namespace {

// Builds the page that edits one filter set at a time and routes its events to the filter-set
// manager. Choosing a row in PopupMenu17 loads that set from p_FilterSet into the controls; an
// edit then enables the change-save button, and an edit of the name enables the register button as
// well. The three buttons change p_FilterSet, refill the choosers and write the file. This hint is
// the help text of both word fields: a comma separates alternatives, a semicolon separates words
// that must all occur, and \r breaks the line.
constexpr const char* kWordHint =
    "複数の文字列の\"or\"指定は\",\"区切り\r複数の文字列の\"and\"指定は\";\"区切り";

}  // namespace

void Kankyou::_CreateControls1() {
  using namespace pf::layout;
  using W = Kankyou;
  constexpr int kPage = 2;
  const auto menuAll = &allEditfield::_menu_all_Action;

  add<pf::Label>("StaticText29", {37, 49, 153, 20}, LT)
      .page("TabPanel1", kPage)
      .tab(0)
      .text("フィルタマネージャ")
      .font("Osaka");
  add<pf::Label>("StaticText7", {37, 79, 119, 20}, LT)
      .page("TabPanel1", kPage)
      .tab(1)
      .text("フィルタセット :")
      .with([](pf::Label& l) { l.SetTextAlign(3); })
      .font("Osaka", 10);
  add<pf::Label>("StaticText15", {37, 109, 119, 20}, LT)
      .page("TabPanel1", kPage)
      .tab(2)
      .text("フィルタセット名編集 :")
      .with([](pf::Label& l) { l.SetTextAlign(3); })
      .font("Osaka", 10);
  // Built empty: MP_FilterPopupMenu adds one row for each entry of p_FilterSet, unnamed ones
  // included, so ListIndex can be used directly as the set's index.
  add<pf::PopupMenu>("PopupMenu17", {164, 81, 316, 20}, LT)
      .page("TabPanel1", kPage)
      .tab(3)
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::PopupMenu17_Change);
  // Enabled by a change to the name in EditField4. The handler refuses an empty name but not a
  // duplicate, which becomes a second set at the end of the list.
  add<pf::PushButton>("PushButton10", {493, 80, 74, 18}, LT)
      .page("TabPanel1", kPage)
      .tab(4)
      .caption("登録")
      .disabled()
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton10_Action);
  add<allEditfield>("EditField4", {164, 109, 231, 20}, LT)
      .page("TabPanel1", kPage)
      .tab(5)
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::TextChange, &W::EditField4_TextChange)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  // Deleting also moves the choosers of page 3: with sets 0, 1 and 2, removing 1 turns a choice of
  // 2 into 1 and a choice of 1 into none.
  add<pf::PushButton>("PushButton12", {406, 109, 74, 18}, LT)
      .page("TabPanel1", kPage)
      .tab(6)
      .caption("削除")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton12_Action);
  // Overwrites the chosen set. MP_FilterSet disables it as its last step, so filling the controls
  // from a set does not leave it looking edited.
  add<pf::PushButton>("PushButton13", {493, 109, 74, 18}, LT)
      .page("TabPanel1", kPage)
      .tab(7)
      .caption("変更保存")
      .disabled()
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton13_Action);

  add<pf::GroupBox>("GroupBox35", {26, 139, 555, 56}, LT)
      .page("TabPanel1", kPage)
      .tab(8)
      .caption("拡張子フィルタ")
      .font("Osaka", 12);
  // The three buttons are stored as "0", "1" and "2" from left to right. FilterRecordFromPage
  // falls back to "2" when neither of the first two is on.
  add<pf::RadioButton>("RadioButton13", {37, 164, 55, 20}, LT)
      .parent("GroupBox35")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("抽出")
      .value(true)
      .font("Osaka", 10)
      .on(&pf::RadioButton::Action, &W::FilterPage_Changed);
  add<pf::RadioButton>("RadioButton14", {95, 164, 55, 20}, LT)
      .parent("GroupBox35")
      .page("TabPanel1", kPage)
      .tab(1)
      .caption("除外")
      .font("Osaka", 10)
      .on(&pf::RadioButton::Action, &W::FilterPage_Changed);
  add<pf::RadioButton>("RadioButton15", {153, 164, 55, 20}, LT)
      .parent("GroupBox35")
      .page("TabPanel1", kPage)
      .tab(2)
      .caption("なし")
      .font("Osaka", 10)
      .on(&pf::RadioButton::Action, &W::FilterPage_Changed);
  add<allEditfield>("allEditfield12", {214, 163, 327, 20}, LT)
      .parent("GroupBox35")
      .page("TabPanel1", kPage)
      .tab(3)
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::TextChange, &W::FilterPage_Changed)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  // Rows pair by index with kExtensionPresets, so both lists must change together. Row 0 is a
  // title and does nothing; row 1 replaces the whole extension field with "html,htm,cgi,php".
  add<pf::PopupMenu>("PopupMenu21", {547, 163, 20, 20}, LT)
      .parent("GroupBox35")
      .page("TabPanel1", kPage)
      .tab(4)
      .rows({"---選択タイプ---", "リンクファイル", "画像", "圧縮ファイル", "サウンド", "ムービー",
             "書類"})
      .value(0)
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::PopupMenu21_Change);

  // The row index is what gets saved: 0 for AND, 1 for OR. Swapping the rows would reverse the
  // meaning of sets already stored; an index out of range loads as 0.
  add<pf::PopupMenu>("PopupMenu22", {202, 207, 202, 20}, LT)
      .page("TabPanel1", kPage)
      .tab(9)
      .rows({"拡張子フィルタ　AND　文字列フィルタ", "拡張子フィルタ　OR　文字列フィルタ"})
      .value(0)
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::FilterPage_Changed);

  add<pf::GroupBox>("GroupBox36", {26, 228, 555, 160}, LT)
      .page("TabPanel1", kPage)
      .tab(10)
      .caption("文字列フィルタ")
      .font("Osaka", 12);
  // Its handler enables the regular-expression box CheckBox70 only while this is on. The value of
  // CheckBox70 is saved even when it is disabled.
  add<pf::CheckBox>("CheckBox53", {37, 249, 80, 20}, LT)
      .parent("GroupBox36")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("抽出文字列")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox53_Action);
  add<pf::CheckBox>("CheckBox70", {125, 249, 80, 20}, LT)
      .parent("GroupBox36")
      .page("TabPanel1", kPage)
      .tab(1)
      .caption("正規表現")
      .disabled()
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::FilterPage_Changed);
  add<allEditfield>("allEditfield1", {37, 272, 530, 38}, LT)
      .parent("GroupBox36")
      .page("TabPanel1", kPage)
      .tab(2)
      .help(kWordHint)
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::TextChange, &W::FilterPage_Changed)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::CheckBox>("CheckBox54", {37, 316, 80, 20}, LT)
      .parent("GroupBox36")
      .page("TabPanel1", kPage)
      .tab(3)
      .caption("除外文字列")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox54_Action);
  // Follows CheckBox54 in the same way, for the excluded words.
  add<pf::CheckBox>("CheckBox69", {125, 316, 80, 20}, LT)
      .parent("GroupBox36")
      .page("TabPanel1", kPage)
      .tab(4)
      .caption("正規表現")
      .disabled()
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::FilterPage_Changed);
  add<allEditfield>("allEditfield11", {37, 341, 530, 38}, LT)
      .parent("GroupBox36")
      .page("TabPanel1", kPage)
      .tab(5)
      .help(kWordHint)
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::TextChange, &W::FilterPage_Changed)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
}
