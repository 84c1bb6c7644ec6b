#include "platform/ui/Application.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>

#include "platform/core/CatchAtEnd.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/MenuCommands.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Window.h"

namespace pf {
namespace {
Application* g_app = nullptr;

// Cancels every menu, dialog and modal window that runs a loop of its own.
void EndNestedLoops() {
  for (QWidget* popup = QApplication::activePopupWidget(); popup;) {
    popup->close();
    QWidget* next = QApplication::activePopupWidget();
    if (next == popup) break;
    popup = next;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (dialog && dialog->isVisible()) dialog->reject();
  }
  for (Ref<Window>& w : Window::List()) w->EndModal();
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
  QApplication::setQuitOnLastWindowClosed(false);
  InstallMessageBoxSink();
  InstallMenuShortcuts();
  menuBar_ = std::make_shared<MenuBar>();
  UpdateTray();
}

Application::~Application() {
  tray_.reset();
  trayMenu_.reset();
  if (g_app == this) g_app = nullptr;
}

Application* Application::Instance() {
  return g_app;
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
    Ref<Picture> icon = Picture::Open("QuorvinIcon.png");
    QPixmap pm = icon ? icon->Pixmap() : QPixmap(16, 16);
    if (!icon) pm.fill(Qt::darkBlue);
    tray_->setIcon(QIcon(pm));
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
  // would pull them from under it, and the exit would end its loop with it.
  if (QThread::currentThread()->loopLevel() > (running_ ? 1 : 0)) {
    EndNestedLoops();
    Post(
        life_, [this] { QuitFromMainLoop(); }, "Quit");
    return;
  }
  if (!RunQuitSequence()) return;
  if (running_) QCoreApplication::exit(exitCode_);
}

bool Application::RunQuitSequence() {
  quitPending_ = false;
  if (CatchAtEnd("CancelClose", [&] { return Event_CancelClose(true); })) return false;
  for (Ref<Window>& w : Window::List()) {
    if (!w->TryClose(true)) return false;
  }
  CatchAtEnd("Close", [&] { Event_Close(); });
  finished_ = true;
  return true;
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
