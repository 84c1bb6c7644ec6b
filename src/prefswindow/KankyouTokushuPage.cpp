// Page 5 "特殊": proxy, referer, user agent and custom header. The two popup lists are the
// working copies of "ProxyList" and "RefererList" until OK writes them.

#include "prefswindow/Kankyou.h"

// Adds the four groups with their controls, each group box before its children. The rows of the
// lists are not filled here. The group boxes' tab indexes 10, 15, 55 and 82 matter only by their
// order; inside a group the count starts at 0.
void Kankyou::_CreateControls4() {
  using namespace pf::layout;
  using W = Kankyou;
  constexpr int kPage = 5;
  // One menu action for the three text fields of this page that carry the "menu_all" menu.
  const auto menuAll = &allEditfield::_menu_all_Action;

  add<pf::GroupBox>("GroupBox12", {26, 50, 555, 98}, LT)
      .page("TabPanel1", kPage)
      .tab(10)
      .caption("プロキシ")
      .font("Osaka", 12);
  add<pf::CheckBox>("CheckBox27", {40, 72, 82, 20}, LT)
      .parent("GroupBox12")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("使用する")
      .font("Osaka", 10);
  // OK saves both the chosen text, as Proxy, and its row, as ProxyListNo, so the two come from the
  // same moment.
  add<pf::PopupMenu>("PopupMenu4", {134, 72, 380, 20}, LT)
      .parent("GroupBox12")
      .page("TabPanel1", kPage)
      .tab(1)
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::PopupMenu4_Change);
  add<pf::PushButton>("PushButton6", {526, 71, 39, 18}, LT)
      .parent("GroupBox12")
      .page("TabPanel1", kPage)
      .tab(2)
      .caption("削除")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton6_Action);
  // Lower row of the group: the button and its field come after the list and its delete button in
  // tab order, 3 and 4 after 1 and 2.
  add<pf::PushButton>("PushButton4", {56, 101, 61, 18}, LT)
      .parent("GroupBox12")
      .page("TabPanel1", kPage)
      .tab(3)
      .caption("登録")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton4_Action);
  add<allEditfield>("EditField6", {134, 101, 431, 20}, LT)
      .parent("GroupBox12")
      .page("TabPanel1", kPage)
      .tab(4)
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      // Proxies pasted one a line stay apart: "登録" makes each line an entry.
      .with([](allEditfield& f) { f.SetKeepsLineEnds(true); })
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText5", {56, 124, 511, 20}, LT)
      .parent("GroupBox12")
      .page("TabPanel1", kPage)
      .tab(5)
      .text("プロキシ :")
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox13", {26, 152, 555, 126}, LT)
      .page("TabPanel1", kPage)
      .tab(15)
      .caption("Referer")
      .font("Osaka", 12);
  // Ticked from the start, and saved inverted: RefererCheck is 0 when this box is ticked.
  add<pf::CheckBox>("CheckBox28", {40, 174, 82, 20}, LT)
      .parent("GroupBox13")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("使用する")
      .value(true)
      .font("Osaka", 10);
  // The four buttons are saved as RefererSelect 0 to 3 in this order. Server is ticked at the
  // start, and the list controls below start disabled to match; starting with User would mean
  // enabling them.
  add<pf::RadioButton>("RadioButton5", {136, 174, 69, 20}, LT)
      .parent("GroupBox13")
      .page("TabPanel1", kPage)
      .tab(1)
      .caption("Server")
      .value(true)
      .font("Osaka", 10)
      .on(&pf::RadioButton::Action, &W::RadioButton5_Action);
  add<pf::RadioButton>("RadioButton6", {209, 174, 88, 20}, LT)
      .parent("GroupBox13")
      .page("TabPanel1", kPage)
      .tab(2)
      .caption("index.html")
      .font("Osaka", 10)
      .on(&pf::RadioButton::Action, &W::RadioButton6_Action);
  // User mode takes the referer from the row chosen in PopupMenu5.
  add<pf::RadioButton>("RadioButton7", {301, 174, 59, 20}, LT)
      .parent("GroupBox13")
      .page("TabPanel1", kPage)
      .tab(3)
      .caption("User")
      .font("Osaka", 10)
      .on(&pf::RadioButton::Action, &W::RadioButton7_Action);
  // Script mode takes its text from PopupMenu13 on the script page, by way of ScriptSelReferer.
  add<pf::RadioButton>("RadioButton12", {364, 174, 59, 20}, LT)
      .parent("GroupBox13")
      .page("TabPanel1", kPage)
      .tab(4)
      .caption("Script")
      .font("Osaka", 10)
      .on(&pf::RadioButton::Action, &W::RadioButton12_Action);
  // Its row is saved as RefererListNo in each mode, its text as Referer only in User mode.
  add<pf::PopupMenu>("PopupMenu5", {56, 200, 458, 20}, LT)
      .parent("GroupBox13")
      .page("TabPanel1", kPage)
      .tab(5)
      .disabled()
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Change, &W::PopupMenu5_Change);
  add<pf::PushButton>("PushButton7", {526, 200, 39, 18}, LT)
      .parent("GroupBox13")
      .page("TabPanel1", kPage)
      .tab(6)
      .caption("削除")
      .disabled()
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton7_Action);
  add<pf::PushButton>("PushButton5", {56, 230, 61, 18}, LT)
      .parent("GroupBox13")
      .page("TabPanel1", kPage)
      .tab(7)
      .caption("登録")
      .disabled()
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton5_Action);
  // Unlike the proxy field this one is not told to keep line ends. StoreSpecialPage reads
  // PopupMenu5, not this field.
  add<allEditfield>("EditField7", {136, 230, 431, 20}, LT)
      .parent("GroupBox13")
      .page("TabPanel1", kPage)
      .tab(8)
      .disabled()
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  add<pf::Label>("StaticText6", {56, 251, 509, 20}, LT)
      .parent("GroupBox13")
      .page("TabPanel1", kPage)
      .tab(9)
      .text("Referer :")
      .font("Osaka", 10);

  add<pf::GroupBox>("GroupBox28", {26, 282, 555, 58}, LT)
      .page("TabPanel1", kPage)
      .tab(55)
      .caption("User Agent")
      .font("Osaka", 12);
  add<pf::CheckBox>("CheckBox41", {40, 308, 71, 20}, LT)
      .parent("GroupBox28")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("使用する")
      .font("Osaka", 10);
  // StoreSpecialPage saves what stands here unless it is empty, so the "_" would become the user
  // agent if nothing replaced it before OK.
  add<allEditfield>("allEditfield7", {134, 308, 406, 20}, LT)
      .parent("GroupBox28")
      .page("TabPanel1", kPage)
      .tab(1)
      .text("_")
      .font("Osaka", 10)
      .menu("menu_all", menuAll)
      .on(&pf::TextField::MouseDown, &W::EditField_MouseDown);
  // Only 20 wide and 5 to the right of the field, which ends at 134 + 406 = 540. Its rows are not
  // given here, and it has an Open handler besides Change.
  add<pf::PopupMenu>("PopupMenu1", {545, 309, 20, 20}, LT)
      .parent("GroupBox28")
      .page("TabPanel1", kPage)
      .tab(2)
      .font("Osaka", 10)
      .on(&pf::PopupMenu::Open, &W::PopupMenu1_Open)
      .on(&pf::PopupMenu::Change, &W::PopupMenu1_Change);

  add<pf::GroupBox>("GroupBox37", {26, 344, 555, 58}, LT)
      .page("TabPanel1", kPage)
      .tab(82)
      .caption("Custom Header")
      .font("Osaka", 12);
  add<pf::CheckBox>("CheckBox57", {40, 369, 71, 20}, LT)
      .parent("GroupBox37")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("使用する")
      .font("Osaka", 10);
  // No handler: the chosen row is read on OK as CustomHeaderSelect, whether or not CheckBox57 is
  // ticked.
  add<pf::PopupMenu>("PopupMenu18", {134, 370, 380, 20}, LT)
      .parent("GroupBox37")
      .page("TabPanel1", kPage)
      .tab(1)
      .font("Osaka", 10);
  add<pf::PushButton>("PushButton11", {526, 369, 39, 18}, LT)
      .parent("GroupBox37")
      .page("TabPanel1", kPage)
      .tab(2)
      .caption("編集")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton11_Action);
}
