#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Dictionary.h"
#include "platform/core/Post.h"
#include "platform/core/Ref.h"
#include "platform/core/WeakRef.h"
#include "platform/ui/Application.h"

class DownloadWindowBase;
class Menu;
class StartupTimer;

// The application object: the start-up sequence, the quit, the application-wide menu
// commands and the URLs that reach the application itself.
class App : public pf::Application {
 public:
  // `args` is the process's argument vector; its words joined by blanks are the command line.
  explicit App(std::vector<std::string> args = {});
  ~App() override;

  // The application object as an App; nullptr before one exists.
  static App* Get();

  // What later subsystems plug into start-up; each may stay empty.
  struct Services {
    std::function<void(App&)> scriptRead;  // fills the script lists of myglobal::Pref
    std::function<void()> filterSet;       // (re)loads the URL filter sets
    // url when filter set `index` keeps it, else ""; without a filter module nothing is
    // filtered out.
    std::function<std::string(std::string_view url, int32_t index)> filtering;
  };
  static Services& Hooks();

  // The local API server's port: 10248, or the one that QUORVIN_API_PORT names, so that a run
  // of the program tests never meets the user's own Quorvin. In-process tests pick a free one
  // with 0.
  static int ApiPort;
  // The port for a value of QUORVIN_API_PORT: 10248 without one, the number from 1 to 65535,
  // else -1 (the server then does not listen, and the error log says so).
  static int ApiPortFrom(const char* value);

  // Properties.
  std::unique_ptr<StartupTimer> OpenTimer;  // the first-run timer, else nil
  // The start-up download window, else nil; not kept once it has closed, so that its queue
  // goes with it.
  pf::WeakRef<DownloadWindowBase> Downloader;
  bool p_OpenCheck = false;  // start-up got past the system check
  // The settings record was read from the file or given its first-run values in full. Until
  // then it holds creation values (zeros), and saving it would wipe the user's settings.
  bool SettingsComplete() const { return settingsComplete_; }
  // The stored script option values the loaded URL-translation scripts were built with
  // (ScriptOptionKey -> value).
  pf::DictionaryOf<std::string> p_URLTranslationOption;

  const std::string& CommandLine() const { return commandLine_; }
  void SetCommandLine(std::string text) { commandLine_ = std::move(text); }
  // The command line's URLs as the launcher found them, in CR-separated lines; once set,
  // start-up takes them instead of reading what follows "$URL " in the command line.
  void SetCommandLineUrls(std::string lines) { commandLineUrls_ = std::move(lines); }
  // Files named on the command line: opened as documents once start-up has run.
  void SetStartupDocuments(std::vector<std::string> paths) { startupDocuments_ = std::move(paths); }

  // A window is about to open (the first-run dialog is still to be answered, start-up or a
  // reopening of saved lists runs): the last window's close does not end the program yet.
  bool WindowsComing() const override;

  // Events.
  void Event_Open() override;
  void Event_Close() override;
  bool Event_CancelClose(bool quitting) override;
  void Event_EnableMenuItems() override;
  bool Event_HandleAppleEvent(const std::string& eventClass, const std::string& eventId,
                              const std::string& directObject) override;
  void Event_OpenDocument(const std::string& path) override;

  // Menu commands; each answers false, as the menu chain expects of them.
  bool _menu_Preference_Action();
  bool _menu_DownloadWindow_Action();
  bool _menu_WindowClose_Action();
  bool _menu_DLfolderOpen_Action();
  bool _menu_apple_Action();
  bool _menu_Errorlog_Action();
  bool _menu_DropWindow_Action();
  bool _menu_Scrap_Action();
  bool _menu_SaveDLWindowS_Action();
  bool _menu_HP_Action();
  bool _FileQuit_Action();
  // Toggle the log window on the history page; true when it opened the window.
  bool _menu_logwindow_Action();

  // Start-up ends after this step when the settings could not be read or set up (the user
  // was told once, and the file is kept as it is).
  void MP_PrefRead();
  // The windows the settings ask for at start-up, once the settings have been read.
  void MP_OpenFirstWindows();
  // Writes the preference file; `quitting` also stops the local API server. Nothing is
  // written while the settings are incomplete; a failed save goes to the error log and is
  // shown to the user once; the answer is then false.
  bool MP_AppClose(bool quitting = false);
  void MP_ScriptRead();
  bool MP_OpenSaveDLWindowS(bool atStartup);
  void MP_CommandLine();
  // URL text that finds no open download window: while the first-run dialog is still to be
  // answered it waits for the window the answer opens (true); else false, and the caller
  // opens a window for it. The incoming-URL event and a later start's call for a window
  // wait the same way.
  bool MP_KeepForFirstWindow(const std::string& text, const std::string& referer);
  // The first-run dialog has closed: what waited goes to the newest download window, or to
  // one opened for it when the answer opened none; with nothing waiting and no window shown
  // a download window opens all the same, unless a quit ended the dialog.
  void MP_FirstRunAnswered();
  // A later start with nothing to hand over (the desktop's click on the program): the newest
  // download window comes to the front, or a new one opens when none is open.
  void MP_BringUpDownloadWindow();
  void MP_QuorviApiSocketStart();
  void MP_BackuplogDelete();
  void MP_AuthorizationListRead();
  void MP_AuthorizationListWrite();
  void MP_MenuText();
  static std::string MP_BOMdelete(const std::string& text);

 private:
  void _ApplicationAddMenuHandlers();
  // The log window commands share one toggle; `page` is the command's own page.
  bool ToggleLogWindow(int page);

  // True from the first-run timer's start until the dialog's answer.
  bool FirstRunPending() const;
  // Counts a stretch in which windows are being opened; at its end a last window's close
  // held meanwhile is judged.
  class Opening {
   public:
    explicit Opening(App& app) : app_(app) { ++app_.opening_; }
    ~Opening() {
      if (--app_.opening_ == 0) app_.WindowsCame();
    }
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;

   private:
    App& app_;
  };
  static bool AnyWindowShown();

  // What arrived before the first-run answer, to deliver once it is given.
  std::vector<std::function<void()>> waiting_;
  bool firstRunAnswered_ = false;
  int opening_ = 0;
  bool settingsComplete_ = false;
  bool firstWindowsDue_ = false;
  bool saveFailureShown_ = false;
  std::shared_ptr<Menu> menu_;
  std::string commandLine_;
  std::optional<std::string> commandLineUrls_;
  std::vector<std::string> startupDocuments_;
  pf::Lifetime life_;
};

// The home page the Extra menu opens.
inline constexpr const char* kQuorvinHomePage = "https://quorvin.org/";
