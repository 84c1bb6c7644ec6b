#pragma once

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Post.h"
#include "platform/ui/CommandTarget.h"

class QApplication;
class QTranslator;
class QSystemTrayIcon;
class QMenu;

namespace pf {

class MenuBar;

// The application object: one per process, made after the QApplication (or making it).
// Its events are virtual Event_X; its menu handlers are the last link of the menu chain.
//
// Quit(code) only asks: the quit sequence runs on a later loop turn, so the handler that
// asked (Open, say) runs on to its end. The sequence: CancelClose(true) of the application,
// then every window's CancelClose(true) and Close, front to back, then the application's
// Close; a true CancelClose anywhere stops it. A quit asked while a menu, drag, message box,
// dialog or modal window runs its own loop ends those first (cancelled, see NestedLoops; none
// starts meanwhile), and the sequence runs once their callers have returned to the main loop:
// nothing is closed under a caller's feet.
class Application : public CommandTarget {
 public:
  Application();
  // Makes the QApplication when none exists yet.
  Application(int& argc, char** argv);
  ~Application() override;

  static Application* Instance();

  // Raises Open on the first loop turn, runs the loop, returns the exit code.
  int Run();
  void Quit(int exitCode = 0);
  bool QuitRequested() const { return quitPending_; }
  bool Finished() const { return finished_; }
  int ExitCode() const { return exitCode_; }

  std::shared_ptr<MenuBar> GetMenuBar() const { return menuBar_; }
  // Sets the application's menu bar (windows made later show it) and the tray icon's menu.
  void SetMenuBar(std::shared_ptr<MenuBar> bar);
  bool HasTrayIcon() const { return tray_ != nullptr; }
  // Qt's own dialogs and buttons speak `language` (an ISO 639 code) when Qt has its
  // translation installed; false when it has none.
  bool SetUiLanguage(const std::string& language);

  // Entries for the second-instance hand-over and signals (a later issue plugs them in).
  void DeliverOpenDocument(const std::string& path);
  bool DeliverAppleEvent(const std::string& eventClass, const std::string& eventId,
                         const std::string& directObject);

  // Events; the defaults raise the bound functions.
  std::function<void()> Opened;
  std::function<void()> Closed;
  std::function<bool(bool quitting)> CancelClose;
  std::function<void(const std::string& path)> OpenDocument;
  std::function<bool(const std::string& cls, const std::string& id, const std::string& text)>
      HandleAppleEvent;
  virtual void Event_Open();
  virtual void Event_Close();
  virtual bool Event_CancelClose(bool quitting);
  virtual void Event_OpenDocument(const std::string& path);
  virtual bool Event_HandleAppleEvent(const std::string& eventClass, const std::string& eventId,
                                      const std::string& directObject);

  // Raises Open now (Run does it on its first turn; tests call it directly).
  void RaiseOpen();
  // Runs the quit sequence now; false when someone cancelled.
  bool RunQuitSequence();
  // A window that kept the program running has closed. Once the loop comes round with none
  // left (a window made meanwhile counts), the program quits, as Linux programs do when
  // their last window closes. Only while Run runs the loop, outside the quit sequence, and
  // not while WindowsComing() says a window is about to open: the rule is then held until
  // WindowsCame() is called.
  void NoteWindowClosed();
  // A window is about to be opened (a dialog to answer first, start-up still running); the
  // last window's close then ends nothing yet.
  virtual bool WindowsComing() const { return false; }
  // What WindowsComing() held is over: a close held meanwhile is judged now.
  void WindowsCame();

 private:
  void Init();
  void UpdateTray();
  void QuitFromMainLoop();

  std::unique_ptr<QApplication> ownedApp_;
  std::shared_ptr<MenuBar> menuBar_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<QMenu> trayMenu_;
  std::unique_ptr<QTranslator> qtTranslator_;
  int exitCode_ = 0;
  bool quitPending_ = false;
  bool finished_ = false;
  bool running_ = false;
  bool closingAll_ = false;     // the quit sequence closes the windows
  bool lastCloseHeld_ = false;  // a last window's close came while windows were coming
  QElapsedTimer quitWait_;      // since the quit began to wait for the nested loops
  Lifetime life_;
};

}  // namespace pf
