#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/AboutWindowBase.h"
#include "app/LogWindowBase.h"
#include "app/WindowOpeners.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "intake/DropWindow.h"
#include "items/FormWindow.h"
#include "items/MItemInfoWindow.h"
#include "platform/ui/BevelButton.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabPanel.h"
#include "prefswindow/Kankyou.h"
#include "support/RunUntil.h"
#include "windows/about/applemenu.h"
#include "windows/info/InfoWindow.h"
#include "windows/log/LogWindow.h"
#include "windows/scrap/ScrapWindow.h"

namespace {

int DistinctColours(const QImage& img, const std::vector<QRect>& masked = {}) {
  std::set<QRgb> colours;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      bool skip = false;
      for (const QRect& r : masked) skip = skip || r.contains(x, y);
      if (!skip) colours.insert(img.pixel(x, y));
    }
  return static_cast<int>(colours.size());
}

// Shown on the X server and drawn there at least once.
void WaitShown(pf::Window& w) {
  ASSERT_TRUE(test::RunUntil([&] {
    QWindow* h = w.TopWidget()->windowHandle();
    return w.Visible() && h && h->isExposed();
  }));
  test::RunFor(50);
}

// What the X server shows of the window, saved for a look when QUORVIN_GALLERY_DIR names a
// folder.
QImage Screenshot(pf::Window& w, const char* name) {
  QWidget* top = w.TopWidget();
  const QImage img = top->screen()->grabWindow(top->winId()).toImage();
  const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
  if (!dir.isEmpty()) img.save(QDir(dir).filePath(QString("x-") + name + ".png"));
  return img;
}

// Watches for a modal dialog of class D: once the X server shows it, saves what it shows
// (as Screenshot does), hands it with that picture to `look`, and closes it.
template <class D>
class ModalWatch {
 public:
  ModalWatch(const char* name, std::function<void(D&, const QImage&)> look) {
    QObject::connect(&poll_, &QTimer::timeout, [this, name, look] {
      auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
      if (!d || !d->windowHandle() || !d->windowHandle()->isExposed()) return;
      poll_.stop();
      test::RunFor(50);
      const QImage img = d->screen()->grabWindow(d->winId()).toImage();
      const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
      if (!dir.isEmpty()) img.save(QDir(dir).filePath(QString("x-") + name + ".png"));
      look(*d, img);
      d->reject();
    });
    poll_.start(20);
  }

 private:
  QTimer poll_;
};

void Click(pf::Control& c) {
  QTest::mouseClick(c.Widget(), Qt::LeftButton, {}, c.Widget()->rect().center());
}

class WindowRenderTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    DownloadWindow::Install();
    MItemInfoWindow::Install();
    LogWindow::Install();
    applemenu::Install();
    InfoWindow::Install();
    DropWindow::Install();
    ScrapWindow::Install();
    Kankyou::Install();
    prefa p;
    p.DLFolder = Documents().AbsolutePath() + "/";
    WritePrefFile(p);
    Start();
  }

  pf::Ref<DownloadWindow> Downloader() {
    auto w = DownloadWindowBase::New().As<DownloadWindow>();
    WaitShown(*w);
    return w;
  }
  // A form window showing one form with a text and a password field.
  pf::Ref<FormWindow> Form() {
    auto w = pf::NewWindow<FormWindow>();
    w->MP_InSoce(
        "<form action=\"/login\" method=\"post\"><input type=\"text\" name=\"user\" "
        "value=\"me\"><input type=\"password\" name=\"pass\" value=\"secret\"></form>");
    WaitShown(*w);
    return w;
  }
};

// The content area keeps the height the layout gives it, whatever the menu bar above takes;
// what the X server shows is the bar and that content.
TEST_F(WindowRenderTest, EachWindowOpensAtItsContentHeightUnderItsMenuBar) {
  struct Case {
    const char* name;
    std::function<pf::Ref<pf::Window>()> open;
    int height;
  };
  const std::vector<Case> cases = {
      {"download", [&] { return pf::Ref<pf::Window>(Downloader()); }, 130},
      {"log", [] { return pf::Ref<pf::Window>(LogWindowBase::Shared()); }, 183},
      {"scrap", [] { return pf::Ref<pf::Window>(myglobal::MG_NewScrapWindow()); }, 369},
      {"form", [&] { return pf::Ref<pf::Window>(Form()); }, 370},
      {"preferences",
       [] {
         auto w = KankyouBase::New();
         w->Show();
         return pf::Ref<pf::Window>(w);
       },
       465},
      {"about", [] { return pf::Ref<pf::Window>(AboutWindowBase::New()); }, 155},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pf::Ref<pf::Window> w = c.open();
    ASSERT_TRUE(w);
    WaitShown(*w);
    auto* bar = w->TopWidget()->findChild<QMenuBar*>();
    const int barHeight = bar && bar->isVisible() ? bar->height() : 0;
    EXPECT_EQ(w->Height(), c.height);
    EXPECT_EQ(w->Content()->height(), c.height);
    EXPECT_EQ(w->Content()->y(), barHeight);
    EXPECT_EQ(Screenshot(*w, c.name).height(), c.height + barHeight);
    w->Close();
    test::RunFor(20);
  }
  // The height a closed scrap window leaves behind is the full one.
  pf::Ref<pf::Window> scrap = myglobal::MG_NewScrapWindow();
  WaitShown(*scrap);
  ASSERT_TRUE(scrap->TryClose(false));
  EXPECT_EQ(myglobal::Pref.ScrapWindowHeight, 369);
  scrap = myglobal::MG_NewScrapWindow();
  WaitShown(*scrap);
  EXPECT_EQ(scrap->Height(), 369);
}

// A button that has a caption shows it, beside its icon or without it.
TEST_F(WindowRenderTest, EveryCaptionIsDrawn) {
  auto dw = Downloader();
  dw->DisclosureTriangle1->SetValue(true);  // the add button shows with the expanded queue
  auto scrap = myglobal::MG_NewScrapWindow();
  WaitShown(*scrap);
  Screenshot(*dw, "download-expanded");
  Screenshot(*scrap, "scrap");
  int captioned = 0;
  for (auto& w : pf::Window::List())
    for (pf::Control* c : w->Controls()) {
      auto* b = dynamic_cast<pf::BevelButton*>(c);
      if (!b || b->Caption().empty()) continue;
      SCOPED_TRACE(w->Title() + " " + c->Name() + " \"" + b->Caption() + "\"");
      ++captioned;
      auto* t = static_cast<QToolButton*>(b->Widget());
      EXPECT_NE(t->toolButtonStyle(), Qt::ToolButtonIconOnly);
      EXPECT_FALSE(b->CaptionHidden());
      const int iconRoom =
          t->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ? t->iconSize().width() + 4 : 0;
      EXPECT_LE(t->fontMetrics().horizontalAdvance(t->text()) + iconRoom, b->Width());
    }
  EXPECT_GE(captioned, 7);  // the add button and the scrap window's six
}

// The download window's five top-area buttons and the about artwork are drawings, not
// placeholders of one colour.
TEST_F(WindowRenderTest, TopAreaButtonsAndTheAboutArtworkArePictures) {
  auto dw = Downloader();
  Screenshot(*dw, "download");
  for (pf::BevelButton* b : {dw->BevelButton1.get(), dw->BevelButton2.get(), dw->BevelButton7.get(),
                             dw->BevelButton6.get(), dw->BevelButton8.get()}) {
    SCOPED_TRACE(b->Name());
    auto* t = static_cast<QToolButton*>(b->Widget());
    EXPECT_GT(DistinctColours(t->icon().pixmap(t->iconSize()).toImage()), 12);
  }
  auto about = AboutWindowBase::New().As<applemenu>();
  ASSERT_TRUE(about);
  WaitShown(*about);
  Screenshot(*about, "about");
  // The artwork alone: the texts drawn on it are left out.
  const QImage art = about->Canvas1->Widget()->grab().toImage();
  std::vector<QRect> texts;
  for (pf::Label* l :
       {about->StaticText1.get(), about->StaticText2.get(), about->StaticText4.get()})
    texts.push_back(l->Widget()->geometry());
  EXPECT_GT(DistinctColours(art, texts), 12);
}

// A separator is a line: nothing as dark as text is drawn in its row.
TEST_F(WindowRenderTest, MenuSeparatorsDrawNoText) {
  auto dw = Downloader();
  auto* bar = dw->TopWidget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  std::vector<QMenu*> menus;
  for (QAction* a : bar->actions())
    if (a->menu()) menus.push_back(a->menu());
  pf::MenuItem contextual;  // as the lists and the drop window build theirs
  for (const char* row : {"開く", "-", "削除"}) contextual.AddRow(row);
  menus.push_back(contextual.Menu());
  int separators = 0, shown = 0;
  for (QMenu* m : menus) {
    SCOPED_TRACE(m->title().toStdString());
    m->popup(dw->TopWidget()->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(test::RunUntil([&] { return m->isVisible(); }));
    test::RunFor(30);
    const QImage img = m->grab().toImage();
    const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
    if (!dir.isEmpty()) img.save(QDir(dir).filePath(QString("x-menu-%1.png").arg(shown++)));
    for (QAction* a : m->actions()) {
      if (!a->isSeparator()) continue;
      ++separators;
      const QRect r = m->actionGeometry(a);
      int darkest = 255;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
          darkest = std::min(darkest, qGray(img.pixel(x, y)));
      EXPECT_GT(darkest, 128) << "a separator at y " << r.top();
    }
    m->hide();
  }
  EXPECT_GE(separators, 5);
}

// Menus, the page selector and the controls draw in the one mapped face.
TEST_F(WindowRenderTest, MenusAndControlsShareOneFace) {
  auto dw = Downloader();
  const std::string face = QFontInfo(pf::FontFor("System", 12, false)).family().toStdString();
  auto family = [](const QFont& f) { return QFontInfo(f).family().toStdString(); };
  auto* bar = dw->TopWidget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(family(bar->font()), face);
  EXPECT_EQ(family(bar->actions().front()->menu()->font()), face);
  for (QToolButton* b : dw->SegmentedControl1->Widget()->findChildren<QToolButton*>())
    EXPECT_EQ(family(b->font()), face) << b->text().toStdString();
  EXPECT_EQ(family(dw->StaticText2->Widget()->font()), face);
}

// The row of a group box's own drawing (its controls left out) where its frame's top line
// runs: the first that is drawn across most of its width.
int FrameLine(QWidget& group) {
  QImage img(group.size(), QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  group.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
  for (int y = 0; y < img.height(); ++y) {
    int drawn = 0;
    for (int x = img.width() / 4; x < img.width() * 3 / 4; ++x)
      drawn += qAlpha(img.pixel(x, y)) > 0;
    if (drawn > img.width() / 2 * 9 / 10) return y;
  }
  return -1;
}

// No control of a group lies on its frame's top line, in the item settings and the
// preferences, on every page.
TEST_F(WindowRenderTest, GroupFramesRunClearOfTheirControls) {
  auto dw = Downloader();
  dw->MP_AddDownloadItem("http://127.0.0.1:1/a.zip", "", "", "", "");
  responder_->Push(pf::DialogAnswer::Choose("Individual Preference..."));
  dw->BevelButton2->Push();
  pf::Ref<pf::Window> sheet;
  for (auto& w : pf::Window::List())
    if (w.As<MItemInfoWindow>()) sheet = w;
  ASSERT_TRUE(sheet);
  int groups = 0;
  auto check = [&](pf::Window* w, const std::string& name) {
    WaitShown(*w);
    auto* tabs = dynamic_cast<pf::TabPanel*>(w->ControlNamed("TabPanel1"));
    ASSERT_NE(tabs, nullptr);
    for (int page = 0; page < tabs->PageCount(); ++page) {
      tabs->SetValue(page);
      test::RunFor(30);
      Screenshot(*w, (name + "-" + std::to_string(page)).c_str());
      for (pf::Control* c : w->Controls()) {
        auto* g = dynamic_cast<pf::GroupBox*>(c);
        if (!g || !g->Widget()->isVisible()) continue;
        ++groups;
        const int line = FrameLine(*g->Widget());
        ASSERT_GE(line, 0) << g->Name();
        const int lineY = g->Widget()->mapToGlobal(QPoint(0, line)).y();
        for (pf::Control* k : w->Controls()) {
          QWidget* kid = k->Widget();
          if (k->Container() != g || !kid || !kid->isVisible()) continue;
          const int top = kid->mapToGlobal(QPoint(0, 0)).y();
          EXPECT_FALSE(top <= lineY && lineY < top + kid->height())
              << name << " " << g->Name() << " \"" << g->Caption() << "\": " << k->Name()
              << " covers the frame line at " << line;
        }
      }
    }
  };
  check(sheet.get(), "item-settings");
  sheet->Close();
  auto prefs = KankyouBase::New();
  prefs->Show();
  check(prefs.get(), "preferences");
  EXPECT_GE(groups, 20);
}

// The folder chooser of the preferences, as Qt draws it: Japanese buttons, the action
// button named as the window wants.
TEST_F(WindowRenderTest, TheFolderChooserSpeaksJapanese) {
  auto prefs = KankyouBase::New().As<Kankyou>();
  prefs->Show();
  WaitShown(*prefs);
  prefs->TabPanel1->SetValue(0);
  const int rows = prefs->PopupMenu3->ListCount();
  responder_.reset();  // the real dialog
  QStringList buttons;
  ModalWatch<QFileDialog> watch("folder-chooser", [&](QFileDialog& d, const QImage&) {
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
      if (b->isVisible() && !b->text().isEmpty()) buttons << b->text();
  });
  QWidget* button = prefs->PushButton3->Widget();
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  EXPECT_TRUE(buttons.contains("選択する")) << buttons.join(", ").toStdString();
  EXPECT_TRUE(buttons.contains("キャンセル")) << buttons.join(", ").toStdString();
  EXPECT_EQ(prefs->PopupMenu3->ListCount(), rows);  // cancelled: nothing added
}

double Luminance(const QColor& c) {
  auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The form window: greyed captions stay legible, and a password set into its row shows as
// bullets in the list.
TEST_F(WindowRenderTest, TheFormWindowsGreyedCaptionsAndItsMaskedPassword) {
  auto form = Form();
  for (pf::Control* c : {static_cast<pf::Control*>(form->StaticText1.get()),
                         static_cast<pf::Control*>(form->StaticText2.get()),
                         static_cast<pf::Control*>(form->CheckBox1.get()),
                         static_cast<pf::Control*>(form->PushButton3.get())}) {
    SCOPED_TRACE(c->Name());
    QWidget* w = c->Widget();
    ASSERT_FALSE(w->isEnabled());
    const QColor text = w->palette().color(QPalette::Disabled, w->foregroundRole());
    const QColor back = w->palette().color(QPalette::Disabled, QPalette::Window);
    const double a = Luminance(text), b = Luminance(back);
    EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 3.0);
  }
  auto* tree = static_cast<QTreeView*>(form->ListBox1->Widget());
  ASSERT_EQ(tree->model()->rowCount(), 2);
  const QRect row = tree->visualRect(tree->model()->index(1, 0));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
  ASSERT_EQ(form->ListBox1->ListIndex(), 1);
  QTest::keyClicks(form->EditField1->Widget(), "2");
  QTest::mouseClick(form->PushButton3->Widget(), Qt::LeftButton, {},
                    form->PushButton3->Widget()->rect().center());
  ASSERT_EQ(form->ListBox1->Cell(1, 2), "secret2");
  EXPECT_EQ(form->EditField1->Text(), "");
  test::RunFor(30);
  Screenshot(*form, "form-password-set");
  // Ink in the Value cell of the selected row: the bullets, drawn over the selection.
  const QImage img = tree->viewport()->grab().toImage();
  const QRect cell = tree->visualRect(tree->model()->index(1, 2)).adjusted(2, 2, -2, -2);
  const QRgb back = img.pixel(cell.right(), cell.center().y());
  int ink = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      ink += std::abs(qGray(img.pixel(x, y)) - qGray(back)) > 80;
  EXPECT_GT(ink, 10);
}

// The history page at its default size: the widths "100,*,35%,80,80,10%" take more than the
// list has, yet the URL column keeps its heading and room for text, and the list scrolls
// sideways to the whole of "コメント".
TEST_F(WindowRenderTest, TheHistoryListShowsItsUrlColumnAndScrolls) {
  pf::Ref<LogWindowBase> log = LogWindowBase::Shared();
  ASSERT_TRUE(log);
  WaitShown(*log);
  pf::ListBox& list = *log->Listbox1;
  list.AddRow(std::vector<std::string>{"完了", "http://example.org/dir/file.zip", "file.zip",
                                       "1,024", "12:00", "memo"});
  test::RunFor(30);
  auto* tree = static_cast<QTreeView*>(list.Widget());
  const int heading = tree->header()->fontMetrics().horizontalAdvance("URL");
  EXPECT_GE(tree->columnWidth(1), std::max(pf::ListBox::kStarMinimum, heading));
  QScrollBar* sideways = tree->horizontalScrollBar();
  EXPECT_TRUE(sideways->isVisible());
  Screenshot(*log, "history-columns");
  // The URL cell carries ink.
  const QImage img = tree->viewport()->grab().toImage();
  const QRect cell = tree->visualRect(tree->model()->index(0, 1)).adjusted(2, 2, -2, -2);
  ASSERT_GT(cell.width(), 40);
  const QRgb back = img.pixel(cell.right(), cell.top());
  int ink = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      ink += std::abs(qGray(img.pixel(x, y)) - qGray(back)) > 80;
  EXPECT_GT(ink, 10);
  // Scrolled to its end, the last column is whole.
  sideways->setValue(sideways->maximum());
  test::RunFor(20);
  EXPECT_LE(tree->columnViewportPosition(5) + tree->columnWidth(5), tree->viewport()->width());
  const int commentHeading = tree->header()->fontMetrics().horizontalAdvance("コメント");
  EXPECT_GE(tree->header()->sectionViewportPosition(5), 0);
  EXPECT_GE(tree->columnWidth(5), commentHeading);
  log->Close();
}

// The queue's scroll bar as the X server shows it: its handle stands out from the groove,
// whatever the style (a plain X server's gives a handle barely lighter than the groove), with a
// light palette and a dark one.
TEST_F(WindowRenderTest, TheQueuesScrollBarHandleStandsOutOfItsGroove) {
  auto dw = Downloader();
  dw->DisclosureTriangle1->SetValue(true);
  std::string text;
  for (int i = 0; i < 80; ++i) text += "http://h/" + std::to_string(i) + "\r";
  dw->MP_ReadDownloadList(text, "", false);
  auto* tree = static_cast<QTreeView*>(dw->ListBox1->Widget());
  QScrollBar* bar = tree->verticalScrollBar();
  ASSERT_TRUE(test::RunUntil([&] { return bar->isVisible() && bar->maximum() > 0; }));
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  for (const auto& [role, colour] : {std::pair{QPalette::Window, QColor(0x35, 0x35, 0x35)},
                                     {QPalette::WindowText, QColor(0xee, 0xee, 0xee)},
                                     {QPalette::Base, QColor(0x20, 0x20, 0x20)},
                                     {QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a)},
                                     {QPalette::Text, QColor(0xee, 0xee, 0xee)},
                                     {QPalette::Button, QColor(0x35, 0x35, 0x35)},
                                     {QPalette::ButtonText, QColor(0xee, 0xee, 0xee)}})
    dark.setColor(role, colour);
  for (const auto& [name, palette] : {std::pair{"light", light}, {"dark", dark}}) {
    SCOPED_TRACE(name);
    QApplication::setPalette(palette);
    bar->update();
    test::RunFor(100);
    const QImage shown = Screenshot(*dw, name[0] == 'l' ? "queue-scroll-bar" : "queue-dark");
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    const auto onScreen = [&](QStyle::SubControl part) {
      const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
      return QColor(shown.pixel(bar->mapTo(dw->TopWidget(), r.center())));
    };
    const QColor handle = onScreen(QStyle::SC_ScrollBarSlider);
    const QColor groove = onScreen(QStyle::SC_ScrollBarAddPage);
    const double a = Luminance(handle), b = Luminance(groove);
    EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 2.5)
        << "handle " << handle.name().toStdString() << ", groove " << groove.name().toStdString();
  }
  QApplication::setPalette(light);
  dw->Close();
}

// The scrap window's "URL抽出完了" box, as Qt shows it: the text centred over the box, and the
// box over the scrap window, transient for it and holding it alone.
TEST_F(WindowRenderTest, AMessageBoxCentresItsText) {
  auto scrap = myglobal::MG_NewScrapWindow().As<ScrapWindow>();
  ASSERT_TRUE(scrap);
  WaitShown(*scrap);
  Click(*scrap->BevelButton2);  // the editor page
  responder_.reset();           // the real box
  int left = -1, right = -1, width = 0;
  QWindow* transient = nullptr;
  Qt::WindowModality modality = Qt::NonModal;
  QPoint offCentre;
  // Away from the middle of the screen, where a box of no window would go.
  scrap->SetLeft(20);
  scrap->SetTop(60);
  test::RunFor(30);
  ModalWatch<QDialog> watch("message-box", [&](QDialog& box, const QImage& img) {
    transient = box.windowHandle()->transientParent();
    modality = box.windowModality();
    offCentre = box.frameGeometry().center() - scrap->TopWidget()->frameGeometry().center();
    width = img.width();
    // The text's ink, in the rows of its label.
    for (QLabel* l : box.findChildren<QLabel*>()) {
      if (l->text() != "URL抽出完了") continue;
      const QRect r(l->mapTo(&box, QPoint(0, 0)), l->size());
      const QRgb back = img.pixel(0, r.center().y());
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = 0; x < img.width(); ++x)
          if (std::abs(qGray(img.pixel(x, y)) - qGray(back)) > 100) {
            if (left < 0 || x < left) left = x;
            right = std::max(right, x);
          }
    }
  });
  Click(*scrap->PushButton1);  // "URL抽出" on an empty text
  ASSERT_GE(left, 0) << "no box with the text";
  EXPECT_EQ(transient, scrap->TopWidget()->windowHandle());
  EXPECT_EQ(modality, Qt::WindowModal);
  // Without a window manager Qt allows for a title bar of its own guess (40 pixels).
  EXPECT_LE(std::abs(offCentre.x()), 12) << offCentre.x();
  EXPECT_LE(std::abs(offCentre.y()), 45) << offCentre.y();
  EXPECT_LE(std::abs(left - (width - 1 - right)), 4)
      << "ink " << left << ".." << right << " of " << width;
}

}  // namespace
