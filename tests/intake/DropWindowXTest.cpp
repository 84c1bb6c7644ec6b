// The drop zone's hold under a real pointer on an X server: the press grabs the pointer, so
// the server tells the zone it was left only at the release; the hold must end as the pointer
// leaves all the same. Where the window opens, as the X server places it.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

#include "app/ServicesProfile.h"
#include "app/WindowOpeners.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "intake/DropWindow.h"
#include "platform/ui/DialogResponder.h"
#include "support/RunUntil.h"
#include "support/XTestPointer.h"

namespace {

class DropWindowXTest : public app_test::ServicesProfile {
 protected:
  void SetUp() override {
    ServicesProfile::SetUp();
    responder = std::make_unique<pf::DialogResponder>();
    DownloadWindow::Install();
    DropWindow::Install();
    myglobal::Pref.DropWindowLeft = 200;
    myglobal::Pref.DropWindowTop = 200;
    myglobal::Pref.DropWindowWidth = DropWindow::kSide;
    myglobal::MG_OpenDoropWindow();
    drop = DropWindowBase::Open().As<DropWindow>();
    ASSERT_TRUE(drop);
  }
  void TearDown() override {
    drop = nullptr;
    ServicesProfile::TearDown();
    responder.reset();
  }
  // How many menus the zone has opened.
  size_t Menus() const { return responder->Log().size(); }

  std::unique_ptr<pf::DialogResponder> responder;
  pf::Ref<DropWindow> drop;
};

TEST_F(DropWindowXTest, APressHeldOutsideTheZoneOpensNoMenu) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server could start";
  test::XTestPointer mouse;
  if (!mouse.Ok()) GTEST_SKIP() << "no XTEST (libXtst) for the pointer";
  QWidget* zone = drop->Canvas1(0).Widget();
  ASSERT_TRUE(test::RunUntil([&] { return drop->TopWidget()->windowHandle()->isExposed(); }));
  const QPoint centre = zone->mapToGlobal(zone->rect().center());
  const QPoint away = centre + QPoint(150, 90);
  // Held in place, the press opens the menu: the pointer's events reach the zone.
  mouse.Move(centre);
  ASSERT_TRUE(test::RunUntil([&] { return drop->p_EnterCheck[0]; }, 30000));
  responder->Push(pf::DialogAnswer::Cancel());
  mouse.Press();
  ASSERT_TRUE(test::RunUntil([&] { return Menus() == 1; }, 30000));
  mouse.Release();
  test::RunFor(200);
  // Moved out with the button held, and held on past the hold time: no menu, before the
  // release nor after it; the zone is left.
  struct Case {
    const char* what;
    bool back;  // the pointer comes back over the zone, the button still held
  } cases[] = {{"moved out", false}, {"moved out and back", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mouse.Move(centre);
    ASSERT_TRUE(test::RunUntil([&] { return drop->p_EnterCheck[0]; }, 30000));
    const size_t before = Menus();
    mouse.Press();
    mouse.Move(centre + QPoint(10, 0));
    mouse.Move(away);
    ASSERT_TRUE(test::RunUntil([&] { return !drop->p_EnterCheck[0]; }, 30000))
        << "the zone was not left while the button was held";
    if (c.back) mouse.Move(centre);
    test::RunFor(DropWindow::kHoldMs + 700);
    EXPECT_EQ(Menus(), before);
    mouse.Release();
    test::RunFor(300);
    EXPECT_EQ(Menus(), before);
    mouse.Move(away);
    test::RunFor(100);
  }
}

// The drop window opened without a stored place, beside a download window at the screen's
// middle: clear of it (its URL field and file-name label stay in sight) and whole on the
// screen. A stored place holds, wherever it is.
class DropWindowPlaceX : public app_test::ServicesProfile {
 protected:
  void SetUp() override {
    ServicesProfile::SetUp();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server could start";
    DownloadWindow::Install();
    DropWindow::Install();
  }
  static QRect Frame(pf::Window& w) { return w.TopWidget()->frameGeometry(); }
  static bool Exposed(pf::Window& w) {
    return test::RunUntil([&] { return w.TopWidget()->windowHandle()->isExposed(); }, 30000);
  }
};

TEST_F(DropWindowPlaceX, WithoutAStoredPlaceItOpensClearOfTheDownloadWindow) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  myglobal::MG_OpenSingleDownloadWindow("", "");
  std::shared_ptr<DownloadWindow> d;
  for (int i = 0; i < pf::Window::Count(); ++i)
    if (auto w = pf::Window::At(i).As<DownloadWindow>()) d = w.Shared();
  ASSERT_TRUE(d);
  ASSERT_TRUE(Exposed(*d));
  QWidget* label = d->StaticText5->Widget();
  const QRect labelArea(label->mapToGlobal(QPoint(0, 0)), label->size());
  ASSERT_TRUE(Frame(*d).contains(area.center())) << "the download window is not at the middle";
  struct Case {
    const char* what;
    bool stored;
  } cases[] = {{"no stored place", false}, {"a stored place over the download window", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QPoint stored = labelArea.topLeft();
    myglobal::Pref.DropWindowLeft = stored.x();
    myglobal::Pref.DropWindowTop = stored.y();
    myglobal::Pref.DropWindowWidth = c.stored ? DropWindow::kSide : 0;
    myglobal::MG_OpenDoropWindow();
    pf::Ref<DropWindow> drop = DropWindowBase::Open().As<DropWindow>();
    ASSERT_TRUE(drop);
    ASSERT_TRUE(Exposed(*drop));
    // The check that keeps it whole on the screen comes after the window is shown.
    test::RunUntil([&] { return area.contains(Frame(*drop)); }, 30000);
    const QRect placed = Frame(*drop);
    EXPECT_TRUE(area.contains(placed));
    if (c.stored) {
      EXPECT_EQ(placed.topLeft(), stored);
    } else {
      EXPECT_FALSE(placed.intersects(Frame(*d)))
          << placed.x() << "," << placed.y() << " over the download window";
      EXPECT_FALSE(placed.intersects(labelArea));
    }
    drop->TryClose(false);  // as its menu item closes it
    test::RunFor(50);
  }
}

}  // namespace
