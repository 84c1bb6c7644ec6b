// Page 1 "ダウンロード": saving, naming, the end of a queue, the connection and the
// defaults of new download windows. Twelve groups in three columns, in reading order.

#include "prefswindow/Kankyou.h"

// Builds the controls of the download tab and ties some of them to handlers of the window. It
// reads and stores no settings, so the values given here are only starting ones. CreateControls
// adds TabPanel1 first and then calls this method, and each group box is in turn added before the
// controls that name it as parent. Rectangles are in window coordinates, not relative to the
// group: CheckBox23 at (36, 71) lies 10 right of and 21 below the corner of GroupBox7 at (26, 50).
// Tab numbers restart at 0 inside each group, while the groups themselves run from 0 to 11.
void Kankyou::_CreateControls0() {
  using namespace pf::layout;
  using W = Kankyou;
  // Pages count from 1, so this is the first entry in the item list of TabPanel1. A number above 7
  // would build controls that no tab shows, as AddHiddenGroups does with 8.
  constexpr int kPage = 1;
  const auto menuAll = &allEditfield::_menu_all_Action;

  add<pf::GroupBox>("GroupBox7", {26, 50, 167, 51}, LT)
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("自動ダウンロード")
      .font("Osaka", 12);
  add<pf::CheckBox>("CheckBox23", {36, 71, 115, 21}, LT)
      .parent("GroupBox7")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("リスト追加時に開始")
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox38", {201, 50, 223, 51}, LT)
      .page("TabPanel1", kPage)
      .tab(1)
      .caption("HTTPプロトコル")
      .font("Osaka", 12);
  add<pf::CheckBox>("CheckBox60", {211, 71, 123, 21}, LT)
      .parent("GroupBox38")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("常にHTTP1.1を使用")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox60_Action);
  // Starts disabled and has no handler here, so changing CheckBox61 itself triggers nothing in the
  // window; its neighbour CheckBox60 does have an Action handler.
  add<pf::CheckBox>("CheckBox61", {338, 71, 79, 21}, LT)
      .parent("GroupBox38")
      .page("TabPanel1", kPage)
      .tab(1)
      .caption("0 Resume")
      .disabled()
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox29", {432, 50, 149, 51}, LT)
      .page("TabPanel1", kPage)
      .tab(2)
      .caption("リダイレクト制限")
      .font("Osaka", 12);
  add<pf::CheckBox>("CheckBox42", {442, 71, 109, 21}, LT)
      .parent("GroupBox29")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("リダイレクトを禁止")
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox14", {26, 105, 167, 54}, LT)
      .page("TabPanel1", kPage)
      .tab(3)
      .caption("ダウンロードエンジン")
      .font("Osaka", 12);
  add<pf::CheckBox>("CheckBox45", {35, 128, 85, 21}, LT)
      .parent("GroupBox14")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("cURLを使用")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox45_Action);
  add<pf::CheckBox>("CheckBox46", {123, 128, 62, 21}, LT)
      .parent("GroupBox14")
      .page("TabPanel1", kPage)
      .tab(1)
      .caption("分割DL")
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox16", {201, 105, 223, 54}, LT)
      .page("TabPanel1", kPage)
      .tab(4)
      .caption("ダウンロードサイズ制限")
      .font("Osaka", 12);
  // Nine characters hold at most 999999999, which still fits a signed 32-bit integer; a tenth
  // digit could pass 2147483647. The limit is on length only, so the text can still be empty or
  // something other than a number. EditField_MouseDown uses EditCMenu1, which AddWindowControls
  // creates after the pages; that order works because the handler looks the menu up only when a
  // click arrives.
  add<allEditfield>("EditField2", {213, 128, 77, 20}, LT)
      .parent("GroupBox16")
      .page("TabPanel1", kPage)
      .tab(0)
      .text("0")
      .with([](allEditfield& f) { f.SetLimitText(9); })
      .font("Geneva CE", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  // Completes the sentence begun by the field: with 0 it reads "0 bytes or less is ignored", so
  // the bound itself is included. The wording must change if the comparison ever does.
  add<pf::Label>("StaticText1", {299, 129, 86, 20}, LT)
      .parent("GroupBox16")
      .page("TabPanel1", kPage)
      .tab(1)
      .text("Byte以下は無視")
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox10", {432, 105, 149, 54}, LT)
      .page("TabPanel1", kPage)
      .tab(5)
      .caption("タイムアウト")
      .font("Osaka", 12);
  // The unit is seconds, stated only by the label beside it. Unlike EditField2, this field gets no
  // length limit.
  add<allEditfield>("allEditfield5", {442, 128, 57, 21}, LT)
      .parent("GroupBox10")
      .page("TabPanel1", kPage)
      .tab(0)
      .text("30")
      .font("Geneva CY", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText3", {508, 129, 18, 20}, LT)
      .parent("GroupBox10")
      .page("TabPanel1", kPage)
      .tab(1)
      .text("秒")
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox31", {26, 163, 167, 56}, LT)
      .page("TabPanel1", kPage)
      .tab(6)
      .caption("ダウンロード間隔")
      .font("Osaka", 12);
  // Also in seconds, starting at 0, which by its caption means no pause between downloads.
  add<allEditfield>("allEditfield16", {36, 187, 57, 21}, LT)
      .parent("GroupBox31")
      .page("TabPanel1", kPage)
      .tab(0)
      .text("0")
      .font("Geneva CY", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText28", {102, 187, 18, 20}, LT)
      .parent("GroupBox31")
      .page("TabPanel1", kPage)
      .tab(1)
      .text("秒")
      .font("Osaka", 10);

  // The middle column is one tall group: 163 + 239 = 402, the same bottom edge as GroupBox11 (224
  // + 178) and GroupBox40 (311 + 91). A height changed in one column needs the same sum kept in
  // the others to stay aligned.
  add<pf::GroupBox>("GroupBox8", {201, 163, 223, 239}, LT)
      .page("TabPanel1", kPage)
      .tab(7)
      .caption("保存")
      .font("Osaka", 12);
  // The first of a pair with RadioButton4: save to the chosen place automatically, or ask each
  // time. Only this one starts on, so the pair opens with exactly one choice made.
  add<pf::RadioButton>("RadioButton3", {210, 187, 104, 20}, LT)
      .parent("GroupBox8")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("選択先自動保存")
      .value(true)
      .font("Osaka", 10);
  add<pf::RadioButton>("RadioButton4", {315, 187, 85, 20}, LT)
      .parent("GroupBox8")
      .page("TabPanel1", kPage)
      .tab(1)
      .caption("毎回選択")
      .font("Osaka", 10);
  add<pf::CheckBox>("CheckBox7", {213, 216, 86, 20}, LT)
      .parent("GroupBox8")
      .page("TabPanel1", kPage)
      .tab(2)
      .caption("フォルダ作成")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox7_Action);
  // Starts disabled beside CheckBox7, the folder-creation box whose Action handler belongs with
  // it. The nine rows have indexes 0 to 8 and value(0) picks the first. A row inserted in the
  // middle shifts the index of the rows after it, so add new ones at the end unless the code using
  // the index changes too.
  add<pf::PopupMenu>("PopupMenu8", {300, 216, 114, 20}, LT)
      .parent("GroupBox8")
      .page("TabPanel1", kPage)
      .tab(3)
      .rows({"ディレクトリ全て", "一つ上位", "ルート", "ルート&一つ上位", "日付け",
             "日付け&ディレクトリ", "日付け&一つ上位", "日付け&ルート", "日付け&ルート&一つ上位"})
      .value(0)
      .disabled()
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::PopupMenu8_Change);
  // What to do when a file of the same name exists, by row: 0 resumes it, 1 skips the download, 2
  // overwrites, 3 adds a serial number. The starting row 0 keeps what is already on disk and
  // continues it.
  add<pf::PopupMenu>("PopupMenu16", {210, 244, 204, 20}, LT)
      .parent("GroupBox8")
      .page("TabPanel1", kPage)
      .tab(4)
      .rows({"同名ファイルはレジュームする", "同名ファイルはダウンロードしない",
             "同名ファイルは上書きする", "同名ファイルは連番名を付ける"})
      .value(0)
      .font("Osaka", 10);
  add<pf::CheckBox>("CheckBox58", {210, 271, 93, 20}, LT)
      .parent("GroupBox8")
      .page("TabPanel1", kPage)
      .tab(5)
      .caption("ファイル名推測")
      .value(true)
      .font("Osaka", 10);
  add<pf::CheckBox>("CheckBox67", {305, 271, 93, 20}, LT)
      .parent("GroupBox8")
      .page("TabPanel1", kPage)
      .tab(6)
      .caption("拡張子推測")
      .value(true)
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox67_Action);
  add<pf::CheckBox>("CheckBox76", {210, 293, 89, 20}, LT)
      .parent("GroupBox8")
      .page("TabPanel1", kPage)
      .tab(7)
      .caption("更新時刻取得")
      .font("Osaka", 10);
  add<pf::PushButton>("PushButton3", {213, 321, 114, 20}, LT)
      .parent("GroupBox8")
      .page("TabPanel1", kPage)
      .tab(8)
      .caption("フォルダ選択...")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton3_Action);
  // Built without rows, so there is nothing to choose until they are added at run time. At 20 by
  // 20 it shows little more than its arrow, next to the folder button whose row it shares.
  add<pf::PopupMenu>("PopupMenu3", {336, 322, 20, 20}, LT)
      .parent("GroupBox8")
      .page("TabPanel1", kPage)
      .tab(9)
      .font("System", 12)
      .on(&pf::PopupMenu::Change, &W::PopupMenu3_Change);
  // Drawn beside CheckBox76 in the row at y 293, yet numbered 10, so by tab order it comes after
  // the folder button and its menu, which are drawn lower down.
  add<pf::CheckBox>("CheckBox79", {305, 293, 105, 20}, LT)
      .parent("GroupBox8")
      .page("TabPanel1", kPage)
      .tab(10)
      .caption("元拡張子を保護")
      .value(true)
      .font("Osaka", 10);
  // Holds only the heading "場所:" at first. It is multiline and 42 high so that a long text can
  // wrap, and it ends at 395, inside the group's bottom edge of 402.
  add<pf::Label>("StaticText4", {213, 353, 201, 42}, LT)
      .parent("GroupBox8")
      .page("TabPanel1", kPage)
      .tab(11)
      .text("場所:")
      .multiline()
      .font("Osaka", 9);

  add<pf::GroupBox>("GroupBox30", {432, 163, 149, 56}, LT)
      .page("TabPanel1", kPage)
      .tab(8)
      .caption("バッファサイズ")
      .font("Osaka", 12);
  // Three characters cap the buffer at 999 KB; the starting value is 64 KB.
  add<allEditfield>("allEditfield8", {442, 187, 42, 20}, LT)
      .parent("GroupBox30")
      .page("TabPanel1", kPage)
      .tab(0)
      .text("64")
      .with([](allEditfield& f) { f.SetLimitText(3); })
      .font("Geneva CE", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText14", {495, 187, 21, 20}, LT)
      .parent("GroupBox30")
      .page("TabPanel1", kPage)
      .tab(1)
      .text("KB")
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox11", {26, 224, 167, 178}, LT)
      .page("TabPanel1", kPage)
      .tab(9)
      .caption("ダウンロード後処理")
      .font("Osaka", 12);
  // The five check boxes of this group are spaced 23 apart, from 247 to 339. A further row needs
  // the label at 364 moved down or the pitch reduced.
  add<pf::CheckBox>("CheckBox29", {36, 247, 152, 21}, LT)
      .parent("GroupBox11")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("終了音を鳴らす")
      .font("Osaka", 10);
  add<pf::CheckBox>("CheckBox30", {36, 270, 152, 21}, LT)
      .parent("GroupBox11")
      .page("TabPanel1", kPage)
      .tab(1)
      .caption("ダウンロードフォルダを開く")
      .font("Osaka", 10);
  add<pf::CheckBox>("CheckBox39", {36, 293, 152, 21}, LT)
      .parent("GroupBox11")
      .page("TabPanel1", kPage)
      .tab(2)
      .caption("ファイルコメントにURL記入")
      .font("Osaka", 10);
  add<pf::CheckBox>("CheckBox59", {36, 316, 152, 21}, LT)
      .parent("GroupBox11")
      .page("TabPanel1", kPage)
      .tab(3)
      .caption("ウインドウを閉じる")
      .font("Osaka", 10);
  // As wide as the rows above, it reaches x = 188, while PushButton14 covers 143 to 185. A longer
  // caption would run beneath that button.
  add<pf::CheckBox>("CheckBox68", {36, 339, 152, 21}, LT)
      .parent("GroupBox11")
      .page("TabPanel1", kPage)
      .tab(4)
      .caption("アプリ(Script)実行")
      .font("Osaka", 10);
  // A small button over the right end of the check box's caption area.
  add<pf::PushButton>("PushButton14", {143, 340, 42, 14}, LT)
      .parent("GroupBox11")
      .page("TabPanel1", kPage)
      .tab(5)
      .caption("選択...")
      .font("System", 10)
      .on(&pf::PushButton::Action, &W::PushButton14_Action);
  // Gets no text here, so the space under the script row stays blank until something is set at run
  // time.
  add<pf::Label>("StaticText23", {36, 364, 152, 45}, LT)
      .parent("GroupBox11")
      .page("TabPanel1", kPage)
      .tab(6)
      .font("System", 10);

  add<pf::GroupBox>("GroupBox46", {432, 224, 149, 82}, LT)
      .page("TabPanel1", kPage)
      .tab(10)
      .caption("リトライ")
      .font("Osaka", 12);
  // The retry count, with the wait in seconds in the field below. Both are added before their
  // labels and so take tabs 0 and 1, although the labels stand to their left.
  add<allEditfield>("allEditfield14", {527, 248, 43, 20}, LT)
      .parent("GroupBox46")
      .page("TabPanel1", kPage)
      .tab(0)
      .text("3")
      .with([](allEditfield& f) { f.SetLimitText(3); })
      .font("Geneva CE", 10)
      .menu("menu_all", menuAll);
  add<allEditfield>("allEditfield15", {527, 276, 43, 20}, LT)
      .parent("GroupBox46")
      .page("TabPanel1", kPage)
      .tab(1)
      .text("5")
      .with([](allEditfield& f) { f.SetLimitText(3); })
      .font("Geneva CE", 10)
      .menu("menu_all", menuAll);
  add<pf::Label>("StaticText22", {442, 248, 84, 20}, LT)
      .parent("GroupBox46")
      .page("TabPanel1", kPage)
      .tab(2)
      .text("リトライ回数")
      .font("Osaka", 10);
  add<pf::Label>("StaticText27", {442, 276, 84, 20}, LT)
      .parent("GroupBox46")
      .page("TabPanel1", kPage)
      .tab(3)
      .text("リトライ間隔(秒)")
      .font("Osaka", 10);

  // The caption ties the speed limit to cURL, the engine chosen with CheckBox45 in GroupBox14.
  // Nothing here disables the group when that box is off.
  add<pf::GroupBox>("GroupBox40", {432, 311, 149, 91}, LT)
      .page("TabPanel1", kPage)
      .tab(11)
      .caption("速度制限(cURL)")
      .font("Osaka", 12);
  add<pf::CheckBox>("CheckBox5", {442, 337, 134, 21}, LT)
      .parent("GroupBox40")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("DL速度を制限する")
      .font("Osaka", 10);
  add<allEditfield>("allEditfield13", {443, 365, 49, 20}, LT)
      .parent("GroupBox40")
      .page("TabPanel1", kPage)
      .tab(1)
      .text("1000")
      .with([](allEditfield& f) { f.SetLimitText(3); })
      .font("Geneva CE", 10)
      .menu("menu_all", menuAll);
  add<pf::Label>("StaticText21", {496, 365, 80, 20}, LT)
      .parent("GroupBox40")
      .page("TabPanel1", kPage)
      .tab(2)
      .text("KB/s以下に制限")
      .font("Osaka", 10);
}
