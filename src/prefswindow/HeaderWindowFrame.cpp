// The header window's frame and control table, in tab order.

#include "prefswindow/HeaderWindow.h"

namespace {

// One of the seven rows as CreateControls first fills it: the text of the field and the state of
// its box.
struct HeaderRow {
  const char* line;
  bool ticked;
};
// The default set's seven header lines and use flags; the first two stand for the user
// agent and referer the requests take from their own settings.
constexpr HeaderRow kRows[7] = {{"User-Agent: [ User Setting ]", true},
                                {"Referer: [ User Setting ]", true},
                                {"Accept: */*", true},
                                {"Accept-Language: ja,en-us", true},
                                {"Accept-Encoding: gzip,deflate", false},
                                {"Accept-Charset: ISO-8859-1,utf-8", false},
                                {"Pragma: no-cache", false}};

}  // namespace

// The starting size is also the minimum, so the window can grow but never gets too small for the
// fixed positions in CreateControls.
void HeaderWindow::Layout() {
  ApplyFrame({.title = "Custom Header",
              .width = 500,
              .height = 450,
              .minWidth = 500,
              .minHeight = 450,
              .kind = pf::FrameKind::Textured});
}

// Builds the controls from top to bottom and ties their events to HeaderWindow methods. Edits of
// any field or box lead to Edited, which marks the shown set as changed. The texts given here are
// starting values: choosing a set in PopupMenu1 overwrites them with the fields of its record.
void HeaderWindow::CreateControls() {
  using namespace pf::layout;
  using W = HeaderWindow;
  const auto menuAll = &allEditfield::_menu_all_Action;
  add<pf::Label>("StaticText2", {20, 16, 56, 20}, LT).tab(0).text("設定選択:").font("Osaka", 12);
  add<pf::PopupMenu>("PopupMenu1", {79, 14, 320, 20}, LTR)
      .tab(1)
      .font("Osaka", 12)
      .on(&pf::PopupMenu::Change, &W::PopupMenu1_Change);
  add<pf::PushButton>("PushButton4", {411, 14, 69, 20}, TR)
      .tab(2)
      .caption("登録")
      .font("Osaka", 12)
      .on(&pf::PushButton::Action, &W::PushButton4_Action);
  add<pf::Label>("StaticText1", {20, 51, 56, 20}, LT).tab(3).text("登録名:").font("Osaka", 12);
  add<allEditfield>("EditField3", {79, 50, 234, 22}, LTR)
      .tab(4)
      .font("Osaka", 12)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::TextChange, &W::Edited);
  // Disabled until there is something to save; MP_TextChange enables it on an edit, except while
  // row 0, the default set, is chosen.
  add<pf::PushButton>("PushButton2", {325, 50, 74, 20}, TR)
      .tab(5)
      .caption("変更保存")
      .disabled()
      .font("Osaka", 12)
      .on(&pf::PushButton::Action, &W::PushButton2_Action);
  add<pf::PushButton>("PushButton3", {411, 50, 69, 20}, TR)
      .tab(6)
      .caption("削除")
      .font("Osaka", 12)
      .on(&pf::PushButton::Action, &W::PushButton3_Action);
  add<pf::Separator>("Separator1", {20, 87, 460, 4}, LTR).tab(7);
  // Each row sits 32 units below the last and takes two tab positions, box then field. For k = 6
  // the box is at top 299 with tab 20 and the field at 298 with tab 21, so CheckBox2 continues
  // with 22.
  for (int k = 0; k < 7; ++k) {
    add<pf::CheckBox>("CheckBox1", k, {20, 107 + 32 * k, 27, 20}, LT)
        .tab(8 + 2 * k)
        .value(kRows[k].ticked)
        .font("Osaka", 12)
        .on(&pf::CheckBox::Action, &W::Edited);
    // The index ties a row to its record: box k is field 2 + 2k and line k is field 3 + 2k, so k =
    // 6 gives 14 and 15, and CheckBox2 and EditField1 follow as 16 and 17.
    auto field = add<allEditfield>("EditField2", k, {49, 106 + 32 * k, 431, 22}, LTR)
                     .tab(9 + 2 * k)
                     .text(kRows[k].line)
                     .font("Osaka", 12)
                     .menu("menu_all", menuAll)
                     .on(&pf::TextField::TextChange, &W::Edited);
    if (k < 2) field.disabled();  // the requests fill these two in themselves
    if (k == 1) field.with([](allEditfield& f) { f.SetReadOnly(true); });
  }
  add<pf::CheckBox>("CheckBox2", {20, 330, 27, 20}, LT)
      .tab(22)
      .font("Osaka", 12)
      .on(&pf::CheckBox::Action, &W::Edited);
  // Several header lines: a text area, since a one-line field would join them.
  add<pf::TextArea>("EditField1", {49, 332, 431, 66}, LTRB)
      .tab(23)
      .font("Osaka", 12)
      .on(&pf::TextArea::TextChange, &W::Edited);
  // Its handler refills the lines from index 2 on and leaves the texts of the first two alone.
  add<pf::PushButton>("PushButton5", {20, 410, 74, 20}, LB)
      .tab(24)
      .caption("デフォルト")
      .font("Osaka", 12)
      .on(&pf::PushButton::Action, &W::PushButton5_Action);
  add<pf::PushButton>("PushButton1", {395, 410, 85, 20}, RB)
      .tab(25)
      .caption("閉じる")
      .defaultButton()
      .font("Osaka", 12)
      .on(&pf::PushButton::Action, &W::PushButton1_Action);
}
