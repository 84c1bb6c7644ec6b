#include "platform/ui/Application.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTranslator>

#include <algorithm>
#include <utility>

#include "platform/core/CatchAtEnd.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/MenuCommands.h"
#include "platform/ui/NestedLoops.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScrollBarStyle.h"
#include "platform/ui/Window.h"

namespace pf {
namespace {
Application* g_app = nullptr;

// The style's disabled text, moved towards the enabled text until it stands 3:1 against its
// background: greyed out, still legible.
void KeepDisabledTextLegible() {
  QPalette pal = QApplication::palette();
  const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
      {QPalette::WindowText, QPalette::Window},
      {QPalette::Text, QPalette::Base},
      {QPalette::ButtonText, QPalette::Button}};
  for (const auto& [text, back] : pairs) {
    const QColor faint = pal.color(QPalette::Disabled, text);
    const QColor full = pal.color(QPalette::Active, text);
    const QColor bg = pal.color(QPalette::Disabled, back);
    pal.setColor(QPalette::Disabled, text, TowardsContrast(faint, full, bg, 3.2));
  }
  QApplication::setPalette(pal);
}

// A quit waits this long at most for the loops to end; then it runs all the same, and the
// exit ends whatever loop still runs.
constexpr int kLoopsEndMs = 4000;
constexpr int kLoopsCheckMs = 10;

// What NestedLoops does not know of: a menu bar's menu, open without a loop of its own, and
// Qt's own dialogs.
void EndUntoldLoops() {
  for (QWidget* popup = QApplication::activePopupWidget(); popup;) {
    popup->close();
    QWidget* next = QApplication::activePopupWidget();
    if (next == popup) break;
    popup = next;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (dialog && dialog->isVisible() && dialog->isModal()) dialog->reject();
  }
}

}  // namespace

Application::Application() {
  Init();
}

Application::Application(int& argc, char** argv) {
  if (!QCoreApplication::instance()) ownedApp_ = std::make_unique<QApplication>(argc, argv);
  Init();
}

void Application::Init() {
  g_app = this;
  ScrollBarStyle::Install();
  // The toolkit's own quit on the last window would skip the quit sequence (lists saved,
  // settings written): NoteWindowClosed asks for the sequence instead.
  QApplication::setQuitOnLastWindowClosed(false);
  // Menus, tool tips and Qt's own dialogs draw in the faces the controls use, not in the
  // desktop's default.
  QApplication::setFont(FontFor("System", 0, false));
  KeepDisabledTextLegible();
  InstallMessageBoxSink();
  InstallMenuShortcuts();
  // Every window, Qt's own dialogs included, shows the application's icon (the window
  // manager reads it from the window); the drawing scales to whatever size is asked for.
  if (Ref<Picture> icon = Picture::Open("QuorvinIcon.png"))
    QApplication::setWindowIcon(icon->Icon());
  menuBar_ = std::make_shared<MenuBar>();
  UpdateTray();
}

Application::~Application() {
  tray_.reset();
  trayMenu_.reset();
  if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
  if (g_app == this) g_app = nullptr;
}

Application* Application::Instance() {
  return g_app;
}

bool Application::SetUiLanguage(const std::string& language) {
  auto t = std::make_unique<QTranslator>();
  if (!t->load("qtbase_" + QString::fromStdString(language),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
  qtTranslator_ = std::move(t);
  QCoreApplication::installTranslator(qtTranslator_.get());
  return true;
}

void Application::SetMenuBar(std::shared_ptr<MenuBar> bar) {
  menuBar_ = std::move(bar);
  UpdateTray();
}

void Application::UpdateTray() {
  // Without a global menu bar the tray keeps the application's menus in reach when no
  // window is open.
  if (!QSystemTrayIcon::isSystemTrayAvailable() || !menuBar_) return;
  if (!tray_) {
    tray_ = std::make_unique<QSystemTrayIcon>();
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) {
      QPixmap pm(16, 16);
      pm.fill(Qt::darkBlue);
      icon = QIcon(pm);
    }
    tray_->setIcon(icon);
  }
  trayMenu_ = std::make_unique<QMenu>();
  QObject::connect(trayMenu_.get(), &QMenu::aboutToShow, [] { RunEnablingPass(); });
  menuBar_->FillMenu(*trayMenu_);
  tray_->setContextMenu(trayMenu_.get());
  tray_->show();
}

int Application::Run() {
  running_ = true;
  Post(
      life_, [this] { RaiseOpen(); }, "Open");
  const int rc = QApplication::exec();
  running_ = false;
  return finished_ ? exitCode_ : rc;
}

void Application::RaiseOpen() {
  CatchAtEnd("Open", [&] { Event_Open(); });
}

void Application::Quit(int exitCode) {
  exitCode_ = exitCode;
  if (quitPending_ || finished_) return;
  quitPending_ = true;
  Post(
      life_, [this] { QuitFromMainLoop(); }, "Quit");
}

void Application::QuitFromMainLoop() {
  // Inside a nested loop the code that opened it still waits below: closing windows now
  // would pull them from under it, and the exit would end its loop with it. So the loops end
  // first, innermost first, none starts meanwhile, and the sequence runs once their openers
  // have returned.
  const bool nested =
      NestedLoops::Count() > 0 || QThread::currentThread()->loopLevel() > (running_ ? 1 : 0);
  if (!quitWait_.isValid()) quitWait_.start();
  if (nested && !quitWait_.hasExpired(kLoopsEndMs)) {
    NestedLoops::SetClosing(true);
    NestedLoops::EndAll();
    EndUntoldLoops();
    PostDelayed(
        life_, kLoopsCheckMs, [this] { QuitFromMainLoop(); }, "Quit");
    return;
  }
  quitWait_.invalidate();
  NestedLoops::SetClosing(false);
  EndUntoldLoops();  // a menu bar's menu left open
  if (!RunQuitSequence()) return;
  if (running_) QCoreApplication::exit(exitCode_);
}

bool Application::RunQuitSequence() {
  quitPending_ = false;
  if (CatchAtEnd("CancelClose", [&] { return Event_CancelClose(true); })) return false;
  closingAll_ = true;
  for (Ref<Window>& w : Window::List()) {
    if (!w->TryClose(true)) {
      closingAll_ = false;
      return false;
    }
  }
  closingAll_ = false;
  CatchAtEnd("Close", [&] { Event_Close(); });
  finished_ = true;
  return true;
}

void Application::NoteWindowClosed() {
  const auto idle = [this] { return running_ && !quitPending_ && !finished_ && !closingAll_; };
  if (!idle()) return;
  Post(
      life_,
      [this, idle] {
        if (!idle()) return;
        for (Ref<Window>& w : Window::List())
          if (w->KeepsProgramRunning()) return;
        if (WindowsComing()) {
          lastCloseHeld_ = true;
          return;
        }
        Quit(0);
      },
      "LastWindowClosed");
}

void Application::WindowsCame() {
  if (std::exchange(lastCloseHeld_, false)) NoteWindowClosed();
}

void Application::DeliverOpenDocument(const std::string& path) {
  CatchAtEnd("OpenDocument", [&] { Event_OpenDocument(path); });
}

bool Application::DeliverAppleEvent(const std::string& eventClass, const std::string& eventId,
                                    const std::string& directObject) {
  return CatchAtEnd("HandleAppleEvent",
                    [&] { return Event_HandleAppleEvent(eventClass, eventId, directObject); });
}

void Application::Event_Open() {
  if (Opened) Opened();
}
void Application::Event_Close() {
  if (Closed) Closed();
}
bool Application::Event_CancelClose(bool quitting) {
  return CancelClose && CancelClose(quitting);
}
void Application::Event_OpenDocument(const std::string& path) {
  if (OpenDocument) OpenDocument(path);
}
bool Application::Event_HandleAppleEvent(const std::string& eventClass, const std::string& eventId,
                                         const std::string& directObject) {
  return HandleAppleEvent && HandleAppleEvent(eventClass, eventId, directObject);
}

}  // namespace pf
