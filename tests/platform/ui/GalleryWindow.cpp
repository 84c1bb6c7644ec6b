/*
 * Builds the window that the gallery tests draw, click and measure: one method sets the frame, the
 * other adds the controls at fixed rectangles and then fills the list. Controls are tied together
 * by name, so a container is added before the controls that name it as parent or page. The tests
 * depend on many of these sizes, captions and starting values, so a change here can break an
 * expectation there.
 */
#include "GalleryWindow.h"

namespace gallery {

void GalleryWindow::Layout() {
  ApplyFrame({.title = "Gallery", .width = 460, .height = 470, .menuBar = false});
}

void GalleryWindow::CreateControls() {
  using namespace pf::layout;
  add<pf::Label>("Title", {13, 4, 401, 25})
      .font("Osaka", 14)
      .text("Quorvin の起動時に開くウインドウを決めて下さい")
      .with([](pf::Label& l) { l.SetTextColor(0x000080); });
  add<pf::CheckBox>("LatinBox", {10, 28, 112, 20}).tab(1).caption("Option CheckBox");
  // A caption with its note tucked under it, the rectangles overlapping.
  add<pf::CheckBox>("TallBox", {10, 45, 224, 20})
      .tab(2)
      .font("Osaka", 12)
      .caption("ダウンロードウインドウ");
  // The box spans y 45 to 65 and the note starts at 59, so they share 6 px; a test clicks at (40,
  // 62), inside both, and expects the box to toggle.
  add<pf::Label>("TallNote", {25, 59, 280, 20})
      .font("Osaka", 10)
      .text("（分割ダウンロードで高速なダウンロードが可能です）")
      .with([](pf::Label& l) { l.SetTextColor(0x0000FF); });
  add<pf::GroupBox>("Choices", {10, 82, 220, 70}).caption("プロキシ");
  add<pf::RadioButton>("RadioA", {20, 102, 90, 20}).parent("Choices").tab(3).caption("なし");
  // Starts chosen, which makes it the group's single Tab stop; the arrow-key test begins from
  // here.
  add<pf::RadioButton>("RadioB", {110, 102, 110, 20})
      .parent("Choices")
      .tab(4)
      .caption("ランダム")
      .value(true);
  add<pf::RadioButton>("RadioC", {20, 124, 150, 20})
      .parent("Choices")
      .tab(5)
      .caption("Option Radio");
  add<pf::TextField>("Field", {240, 82, 150, 22}).tab(6).font("System", 11).text("http://example/");
  add<pf::PopupMenu>("Popup", {395, 83, 60, 21}).tab(7).rows({"履歴", "二"});
  add<pf::PushButton>("SaveButton", {240, 110, 111, 22}).tab(8).caption("保存&終了");
  add<pf::PushButton>("OkButton", {360, 112, 86, 20}).tab(9).caption("OK").defaultButton();
  // 40 px leaves no room for the icon beside the caption, so only the text shows.
  add<pf::BevelButton>("AddButton", {240, 140, 40, 22})
      .caption("追加")
      .icon("back.pct")
      .font("Osaka", 10);
  add<pf::BevelButton>("InfoButton", {285, 140, 22, 22}).icon("Info.pct");
  add<pf::BevelButton>("MenuButton", {312, 140, 40, 22})
      .icon("Spref.pct")
      .with([](pf::BevelButton& b) {
        b.SetHasMenu(true);
        b.AddRow("一");
      });
  add<pf::BevelButton>("WideButton", {357, 140, 90, 22})
      .caption("クリア")
      .icon("back.pct")
      .font("Osaka", 10);
  add<pf::DisclosureTriangle>("Triangle", {10, 170, 16, 16});
  add<pf::SegmentedControl>("Segments", {30, 166, 313, 24}).items({"URL List", "Script", "Cookie"});
  // The 0 hides the INDEX column; of an inner width of 256, the third column would take 256 * 35 /
  // 100 = 89 and the first the remaining 167.
  add<pf::ListBox>("List", {10, 196, 260, 114})
      .tab(10)
      .columns(3)
      .headings({"URL List", "INDEX", "サイズ"})
      .widths("*,0,35%")
      .font("System", 11);
  add<pf::TextArea>("Area", {280, 196, 170, 54}).tab(11).text("テキスト\rline two");
  add<pf::ProgressBar>("Bar", {280, 260, 150, 12}).maximum(100).value(40);
  add<pf::ProgressWheel>("Wheel", {434, 258, 16, 16});
  add<pf::Separator>("Line", {10, 318, 440, 4});
  add<pf::TabPanel>("Tabs", {10, 330, 440, 130}).items({"一般", "Proxy"});
  add<pf::Label>("TabLabel", {25, 370, 400, 40})
      .page("Tabs", 1)
      .multiline()
      .font("Osaka", 12)
      .text(
          "折り返すラベル: a label long enough to wrap onto a second line at this width, with more "
          "words");
  // Five rows leave empty space below, where the stripe test checks two more row heights.
  for (int i = 0; i < 5; ++i) List->AddRow({"http://example/" + std::to_string(i), "k", "1.5 MB"});
  List->SetAlternateRows(true);
}

}  // namespace gallery
