#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "GalleryWindow.h"
#include "support/RunUntil.h"

namespace {

using gallery::GalleryWindow;

// The window as it draws, saved for a look when QUORVIN_GALLERY_DIR names a folder.
QImage Render(pf::Window& w, const char* name) {
  QImage img = w.TopWidget()->grab().toImage();
  const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
  if (!dir.isEmpty()) img.save(QDir(dir).filePath(QString(name) + ".png"));
  return img;
}

pf::Ref<GalleryWindow> Shown() {
  auto w = pf::NewWindow<GalleryWindow>();
  EXPECT_TRUE(test::RunUntil([&] { return w->Visible() && w->TopWidget()->isActiveWindow(); }));
  return w;
}

// The first and last rows of a control's own drawing, in window coordinates, that hold ink
// (pixels unlike its background), looking right of `fromX` only.
std::pair<int, int> InkRows(pf::Control& c, int fromX) {
  const QImage img = c.Widget()->grab().toImage();
  const QRgb bg = img.pixel(img.width() - 1, 0);
  int first = -1, last = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = fromX; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      if (std::abs(qGray(p) - qGray(bg)) + std::abs(qBlue(p) - qBlue(bg)) > 60) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  return {c.Top() + first, c.Top() + last};
}

TEST(GalleryTest, EveryControlDrawsAndLatinCaptionsFit) {
  auto w = Shown();
  const QImage img = Render(*w, "gallery");
  EXPECT_EQ(img.width() / img.devicePixelRatio(), 460);
  // The box, 4 px, then the caption, inside the 112 px the layouts give it.
  const QFontMetrics m(w->LatinBox->Widget()->font());
  EXPECT_LE(14 + 4 + m.horizontalAdvance("Option CheckBox"), w->LatinBox->Width());
  // A selection in a focused list, then in one that lost the focus.
  w->List->SetListIndex(2);
  w->List->SetFocus();
  test::RunFor(20);
  Render(*w, "gallery-list-focused");
  w->Field->SetFocus();
  test::RunFor(20);
  Render(*w, "gallery-list-unfocused");
  w->Close();
}

// A note laid under a check box's caption, the rectangles overlapping, keeps clear of the
// caption's glyphs even with a CJK face of tall line metrics.
TEST(GalleryTest, CaptionAndNoteBelowItStayApart) {
  for (const char* face : {"Osaka", "Noto Sans CJK JP"}) {
    if (std::string(face) != "Osaka" && !QFontDatabase::hasFamily(face)) continue;
    auto w = Shown();
    w->TallBox->SetTextFont(face);
    w->TallNote->SetTextFont(face);
    const auto caption = InkRows(*w->TallBox, 18);
    const auto note = InkRows(*w->TallNote, 0);
    ASSERT_GE(caption.first, w->TallBox->Top()) << face;
    EXPECT_LT(caption.second, note.first) << face;
    // Labels keep their top: the note's glyphs start near its rectangle's top.
    EXPECT_LE(note.first - w->TallNote->Top(), 3) << face;
    w->Close();
  }
}

// A list filled before its window shows has its rows and columns at once.
TEST(GalleryTest, ListFilledBeforeShowHasRowsAndColumns) {
  auto w = pf::NewWindow<GalleryWindow>();
  auto* tree = static_cast<QTreeView*>(w->List->Widget());
  const int inner = w->List->Width() - 2 * tree->frameWidth();
  EXPECT_FALSE(tree->isColumnHidden(0));
  EXPECT_TRUE(tree->isColumnHidden(1));  // "0"
  EXPECT_EQ(tree->columnWidth(2), inner * 35 / 100);
  EXPECT_EQ(tree->columnWidth(0), inner - inner * 35 / 100);
  ASSERT_TRUE(test::RunUntil([&] { return w->Visible(); }));
  test::RunFor(20);
  const QRect row = tree->visualRect(tree->model()->index(1, 0));
  EXPECT_GE(row.height(), 12);
  EXPECT_EQ(row.width(), tree->columnWidth(0));
  w->Close();

  // Without a heading, on a page not shown yet, filled in CreateControls.
  struct PagedWindow : pf::Window {
    PF_CONTROL(pf::ListBox, Scripts);
    void CreateControls() override {
      add<pf::PagePanel>("Panel", {0, 0, 300, 200}).pages(2);
      add<pf::ListBox>("Scripts", {24, 45, 200, 95})
          .page("Panel", 2)
          .columns(5)
          .widths("*,0,0,0,0")
          .rows({"one", "two"});
    }
  };
  auto p = pf::NewWindow<PagedWindow>();
  auto* scripts = static_cast<QTreeView*>(p->Scripts->Widget());
  EXPECT_EQ(scripts->columnWidth(0), 200 - 2 * scripts->frameWidth());
  static_cast<pf::PagePanel*>(p->ControlNamed("Panel"))->SetValue(1);
  ASSERT_TRUE(test::RunUntil([&] { return scripts->isVisible(); }));
  test::RunFor(20);
  EXPECT_GE(scripts->visualRect(scripts->model()->index(1, 0)).height(), 12);
  EXPECT_EQ(scripts->columnWidth(0), scripts->viewport()->width());
  p->Close();

  struct Case {
    const char* spec;
    std::vector<bool> hidden;
  } cases[] = {{"100%,0", {false, true, false}},
               {"*, 0 ,0%", {false, true, false}},
               {"0,00,80", {true, false, false}}};
  for (const Case& c : cases) EXPECT_EQ(pf::ListBox::HiddenColumns(c.spec, 3), c.hidden) << c.spec;
}

TEST(GalleryTest, StripesFillOddRowsAndTheEmptyRowsBelow) {
  auto w = Shown();
  auto* tree = static_cast<QTreeView*>(w->List->Widget());
  test::RunFor(20);
  const QImage img = tree->viewport()->grab().toImage();
  const int h = tree->visualRect(tree->model()->index(0, 0)).height();
  const int x = img.width() - 40;  // right of the texts
  const QColor stripe(0xED, 0xF3, 0xFE);
  for (int row = 0; row < 7; ++row) {  // five rows, then two empty ones
    const QColor seen = img.pixelColor(x, row * h + h / 2);
    if (row % 2)
      EXPECT_EQ(seen, stripe) << row;
    else
      EXPECT_NE(seen, stripe) << row;
  }
  w->Close();
}

// The window's own input path (as a real click takes), not a click sent to one widget.
void ClickWindowAt(pf::Window& w, QPoint contentPos) {
  QWindow* win = w.TopWidget()->windowHandle();
  const QPoint p = w.Content()->mapTo(w.TopWidget(), contentPos);
  QTest::mouseClick(win, Qt::LeftButton, {}, p);
}

TEST(GalleryTest, ClicksPassThroughLabelsWithoutMouseHandlers) {
  auto w = Shown();
  // The note overlaps the lower half of the box's caption.
  ClickWindowAt(*w, {40, 62});
  EXPECT_TRUE(w->TallBox->Value());
  w->Close();

  struct NoteWindow : pf::Window {
    PF_CONTROL(pf::CheckBox, Box);
    PF_CONTROL(pf::Label, Note);
    int downs = 0;
    void CreateControls() override {
      add<pf::CheckBox>("Box", {10, 45, 224, 20}).caption("ダウンロードウインドウ");
      add<pf::Label>("Note", {25, 59, 280, 20})
          .text("（分割ダウンロード）")
          .on(&pf::Label::MouseDown, [this](pf::Label&, int, int) { return ++downs > 0; });
    }
  };
  auto n = pf::NewWindow<NoteWindow>();
  ASSERT_TRUE(test::RunUntil([&] { return n->Visible(); }));
  ClickWindowAt(*n, {40, 62});
  EXPECT_EQ(n->downs, 1);
  EXPECT_FALSE(n->Box->Value());
  n->Close();
}

TEST(GalleryTest, AmpersandInButtonCaptionsIsText) {
  auto w = Shown();
  auto* b = static_cast<QAbstractButton*>(w->SaveButton->Widget());
  EXPECT_EQ(w->SaveButton->Caption(), "保存&終了");
  EXPECT_TRUE(b->shortcut().isEmpty());  // no mnemonic on 終
  w->Close();
}

TEST(GalleryTest, TabLeavesATextAreaUnlessItTakesTabs) {
  auto w = Shown();
  QWidget* area = w->Area->Widget();
  area->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(area->hasFocus());
  const std::string before = w->Area->Text();
  QTest::keyClick(area, Qt::Key_Tab);
  EXPECT_FALSE(area->hasFocus());
  EXPECT_EQ(w->Area->Text(), before);
  w->Area->SetAcceptTabs(true);
  area->setFocus(Qt::OtherFocusReason);
  w->Area->SetSelStart(0);
  QTest::keyClick(area, Qt::Key_Tab);
  EXPECT_TRUE(area->hasFocus());
  EXPECT_EQ(w->Area->Text(), "\t" + before);
  w->Close();
}

TEST(GalleryTest, RadioGroupIsOneTabStopAndArrowsMoveTheChoice) {
  auto w = Shown();
  std::vector<std::string> actions;
  for (pf::RadioButton* r : {&w->RadioA.Get(), &w->RadioB.Get(), &w->RadioC.Get()})
    r->Action = [&actions, r] { actions.push_back(r->Name()); };
  auto tabStop = [](pf::Control& c) { return (c.Widget()->focusPolicy() & Qt::TabFocus) != 0; };
  EXPECT_TRUE(tabStop(*w->RadioB));  // the chosen one
  EXPECT_FALSE(tabStop(*w->RadioA));
  EXPECT_FALSE(tabStop(*w->RadioC));
  w->RadioB->SetFocus();
  QTest::keyClick(w->RadioB->Widget(), Qt::Key_Down);
  EXPECT_TRUE(w->RadioC->Value());
  EXPECT_FALSE(w->RadioB->Value());
  EXPECT_TRUE(w->RadioC->HasFocus());
  EXPECT_TRUE(tabStop(*w->RadioC));
  EXPECT_FALSE(tabStop(*w->RadioB));
  QTest::keyClick(w->RadioC->Widget(), Qt::Key_Right);  // round to the first
  EXPECT_TRUE(w->RadioA->Value());
  QTest::keyClick(w->RadioA->Widget(), Qt::Key_Up);  // and back
  EXPECT_TRUE(w->RadioC->Value());
  EXPECT_EQ(actions, (std::vector<std::string>{"RadioC", "RadioA", "RadioC"}));
  // Tab leaves the group.
  QTest::keyClick(w->RadioC->Widget(), Qt::Key_Tab);
  pf::Control* next = w->FocusedControl();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(dynamic_cast<pf::RadioButton*>(next), nullptr) << next->Name();
  w->Close();
}

TEST(GalleryTest, BevelCaptionStaysAndTheIconShrinksOrGoesWhenRoomIsShort) {
  auto w = Shown();
  auto* add = static_cast<QToolButton*>(w->AddButton->Widget());
  EXPECT_FALSE(w->AddButton->CaptionHidden());  // 40 x 22: no room for an icon beside "追加"
  EXPECT_EQ(add->toolButtonStyle(), Qt::ToolButtonTextOnly);
  auto* wide = static_cast<QToolButton*>(w->WideButton->Widget());
  EXPECT_EQ(wide->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);  // 90 x 22: both
  EXPECT_EQ(wide->iconSize(), QSize(22, 22));
  EXPECT_TRUE(wide->toolTip().isEmpty());
  // Narrower, the icon shrinks beside the caption (4 px margins, 4 px gap), then goes.
  const int caption = wide->fontMetrics().horizontalAdvance(wide->text());
  w->WideButton->SetWidth(8 + 4 + caption + 16);
  EXPECT_EQ(wide->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  EXPECT_EQ(wide->iconSize(), QSize(16, 16));
  w->WideButton->SetWidth(8 + 4 + caption + 6);
  EXPECT_EQ(wide->toolButtonStyle(), Qt::ToolButtonTextOnly);
  EXPECT_FALSE(w->WideButton->CaptionHidden());
  w->Close();
}

// A picture is there when its file is; it draws from our SVG where one exists, else from
// the PNG and its @2x twin on a dense screen.
TEST(GalleryTest, PicturesPreferDrawingsAndDenseTwins) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto png = [&](const QString& name, int size, QColor c) {
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(c);
    ASSERT_TRUE(img.save(dir.filePath(name)));
  };
  png("Dot.png", 22, Qt::red);
  png("Dot@2x.png", 44, Qt::green);
  png("Mark.png", 22, Qt::red);
  QFile svg(dir.filePath("Mark.svg"));
  ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
  svg.write(
      "<svg xmlns='http://www.w3.org/2000/svg' width='22' height='22'>"
      "<rect width='22' height='22' fill='#0000ff'/></svg>");
  svg.close();
  qputenv("QUORVIN_RESOURCES", dir.path().toUtf8());

  auto dot = pf::Picture::Open("Dot.pct");
  ASSERT_TRUE(dot);
  EXPECT_EQ(QSize(dot->Width(), dot->Height()), QSize(22, 22));
  EXPECT_EQ(dot->Pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
  const QImage dense = dot->PixmapFor(2.0).toImage();
  EXPECT_EQ(dense.size(), QSize(44, 44));
  EXPECT_EQ(dense.pixelColor(5, 5), QColor(Qt::green));
  auto mark = pf::Picture::Open("Mark.pct");
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->Pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));
  EXPECT_FALSE(pf::Picture::Open("Absent.pct"));
  qunsetenv("QUORVIN_RESOURCES");
}

TEST(GalleryTest, FirstFocusShowsItsRing) {
  auto w = Shown();
  EXPECT_NE(w->FocusedControl(), nullptr);
  EXPECT_TRUE(w->TopWidget()->testAttribute(Qt::WA_KeyboardFocusChange));
  w->Close();
}

}  // namespace
