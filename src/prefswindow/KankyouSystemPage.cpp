// Page 6 "システム": start-up windows, the drop window, download windows, logs, sequence
// expansion, URL encoding and the default browser. Seven groups in two columns.

#include "prefswindow/Kankyou.h"

namespace {

// One plain check box; the name and caption pointers refer to string literals, so a row owns
// nothing.
struct Box {
  const char* name;
  pf::Rect rect;
  const char* caption;
  bool ticked;
};

}  // namespace

void Kankyou::_CreateControls5() {
  using namespace pf::layout;
  using W = Kankyou;
  constexpr int kPage = 6;
  // Counts the group boxes only, 0 to 6. The controls inside a group have tab indexes of their
  // own, starting at 0.
  int groupTab = 0;
  auto group = [&](const char* name, pf::Rect r, const char* caption) {
    add<pf::GroupBox>(name, r, LT)
        .page("TabPanel1", kPage)
        .tab(groupTab++)
        .caption(caption)
        .font("Osaka", 12);
  };
  // The plain check boxes of a group, in tab order.
  auto boxes = [&](const char* parent, std::initializer_list<Box> rows) {
    // Starts again at 0 on each call, so further controls that are added to a group by hand need
    // indexes that fit around these.
    int tab = 0;
    for (const Box& b : rows) {
      add<pf::CheckBox>(b.name, b.rect, LT)
          .parent(parent)
          .page("TabPanel1", kPage)
          .tab(tab++)
          .caption(b.caption)
          .value(b.ticked)
          .font("Osaka", 10);
    }
  };

  group("GroupBox5", {28, 50, 270, 69}, "起動時 表示ウインドウ");
  boxes("GroupBox5", {{"CheckBox8", {36, 70, 193, 21}, "ダウンロードウインドウ", false},
                      {"CheckBox16", {36, 93, 147, 21}, "ドロップウインドウ", false}});

  group("GroupBox18", {310, 50, 270, 69}, "ドロップウインドウ");
  boxes("GroupBox18",
        {{"CheckBox32", {318, 70, 172, 20}, "ドロップ時 新規ウインドウで開く", false},
         {"CheckBox80", {318, 93, 254, 20}, "アドレス変換してブラウザでダウンロードする", false}});

  group("GroupBox33", {28, 128, 270, 107}, "ダウンロードウインドウ");
  boxes("GroupBox33",
        {{"CheckBox47", {36, 149, 169, 20}, "ウィンドウの内容を記憶", true},
         {"CheckBox75", {36, 171, 193, 20}, "常にURLリストパネルを展開", false},
         {"CheckBox77", {36, 193, 253, 20}, "1アイテムごとにウインドウクッキーをクリア", true}});

  group("GroupBox34", {310, 128, 270, 188}, "ログ");
  boxes("GroupBox34", {{"CheckBox48", {318, 149, 248, 20}, "エラーログを記録", true}});
  // Added by hand because Box has no place for a handler. The call above gave CheckBox48 index 0,
  // so the controls from here to StaticText31 go on from 1 to 4.
  add<pf::CheckBox>("CheckBox49", {318, 171, 248, 20}, LT)
      .parent("GroupBox34")
      .page("TabPanel1", kPage)
      .tab(1)
      .caption("ダウンロード履歴を記録")
      .value(true)
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox49_Action);
  // This box, the folder button and the label are set in by 18 (336 against 318) under the history
  // box. StoreSystemPage saves the tick on its own as Log_hozon.
  add<pf::CheckBox>("CheckBox50", {336, 193, 230, 20}, LT)
      .parent("GroupBox34")
      .page("TabPanel1", kPage)
      .tab(2)
      .caption("ダウンロード履歴をファイルに保存")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox50_Action);
  add<pf::PushButton>("PushButton16", {336, 220, 114, 20}, LT)
      .parent("GroupBox34")
      .page("TabPanel1", kPage)
      .tab(3)
      .caption("フォルダ選択...")
      .font("Osaka", 10)
      .on(&pf::PushButton::Action, &W::PushButton16_Action);
  add<pf::Label>("StaticText31", {336, 252, 236, 56}, LT)
      .parent("GroupBox34")
      .page("TabPanel1", kPage)
      .tab(4)
      .text("場所:")
      .multiline()
      .font("Osaka", 9);

  group("GroupBox17", {28, 244, 270, 72}, "連番展開");
  add<pf::CheckBox>("CheckBox55", {36, 266, 190, 20}, LT)
      .parent("GroupBox17")
      .page("TabPanel1", kPage)
      .tab(0)
      .caption("連番フォーマットURLを展開する")
      .value(true)
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox55_Action);
  // Ticked is saved as RenbanAddZero 0, the inverse of the other boxes on this page.
  boxes("GroupBox17", {{"CheckBox17", {54, 288, 172, 20}, "桁揃えをする", true}});
  // The call above gave this box index 0, which CheckBox55 already has; 1 puts it second.
  CheckBox17->SetTabIndex(1);

  group("GroupBox45", {28, 325, 270, 72}, "URLエンコード");
  // The row number itself is saved as URLEncodeCheck, so 0 is no encoding, 1 mode 1 and 2 mode 2;
  // the order must stay.
  add<pf::PopupMenu>("PopupMenu25", {36, 358, 253, 20}, LT)
      .parent("GroupBox45")
      .page("TabPanel1", kPage)
      .tab(0)
      .rows({"URLエンコードなし", "URLエンコード《モード1》（ブラウザ互換）",
             "URLエンコード《モード2》"})
      .value(0)
      .font("Osaka", 10);

  group("GroupBox43", {308, 325, 270, 72}, "デフォルトブラウザ");
  // Saved by row number too, Safari 0 to Firefox 8. A new browser belongs at the end, or stored
  // choices would point at another one.
  add<pf::PopupMenu>("PopupMenu9", {316, 358, 250, 18}, LT)
      .parent("GroupBox43")
      .page("TabPanel1", kPage)
      .tab(0)
      .rows({"Safari", "Internet Explorer", "Camino", "Mozilla", "OmniWeb", "iCab", "Opera",
             "Netscape Communicator", "Firefox"})
      .help(
          "URLを渡すブラウザです。Linux版のないブラウザ (Safari、Internet Explorer、Camino、"
          "OmniWeb、iCab) や、インストールされていないブラウザを選ぶと、URLはシステムの既定の"
          "ブラウザ (xdg-open) で開きます")
      .value(0)
      .font("Osaka", 10);
}
