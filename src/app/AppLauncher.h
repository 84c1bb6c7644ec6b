#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/SingleInstance.h"

class App;
class TermSignal;

// The process's start: hands the command line to an instance already running, or makes the
// application object and runs it.
namespace AppLauncher {

// What a command line asks of the application: the URL text, one line for each http, https
// and ftp argument (taken whole) and the lines of what follows "$URL " (quotes removed, commas
// made line separators), the documents named before the marker, and the arguments that are
// neither.
struct Request {
  std::string urlText;
  std::vector<std::string> documents;  // absolute paths of existing files
  std::vector<std::string> ignored;    // neither an existing file nor such a URL
};
// Files may also be named as file:// URLs, as desktop launchers pass them.
Request ParseArguments(const std::vector<std::string>& args);
// The arguments without the toolkit's own options (Qt's "-platform offscreen", "-reverse"),
// which the toolkit takes when it starts; those after "$URL " stay.
std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& args);
// What standard error says when the toolkit can open no display, from $DISPLAY and
// $WAYLAND_DISPLAY (either may be null).
std::string NoDisplayText(const char* display, const char* wayland);
// What standard error says, in one line, when the toolkit cannot start: from the notes the
// toolkit gave on its way (its warnings, which name the cause) and its fatal message. A missing
// platform plugin, a display that refused the program's authorization (the server's reason,
// which libxcb writes to the standard error itself, comes among the notes), a display that
// could not be opened and a plugin that was found but could not be loaded are told apart;
// anything else passes on the toolkit's own words.
std::string StartFailureText(const std::vector<std::string>& notes, const std::string& fatal,
                             const char* display, const char* wayland);
// The line standard error gets for an ignored argument.
std::string IgnoredText(const std::string& arg);

// What the options of a command line answer instead of starting (or reaching a running
// instance): `--help` (`-h`) and `--version` (`-V`) print to standard output with status 0;
// any other option of ours ("-v", "--x") is refused with the usage on standard error and
// status 2. Only arguments before "$URL " count. Single-dash words such as "-platform" are
// left to the toolkit. nullopt: the program starts.
struct OptionAnswer {
  std::string out;
  std::string err;
  int status = 0;
};
std::optional<OptionAnswer> AnswerOptions(const std::vector<std::string>& args,
                                          std::string_view version);

// The hand-over of a request to a running instance; a request with nothing in it asks the
// running instance to bring up a download window.
std::vector<SingleInstance::Message> Messages(const Request& request);

// Which part this start plays. Run: it holds the instance lock (or, where no lock can be
// had, found nobody to hand over to) and runs the application. Delivered: the running
// instance acknowledged the request. Failed: an instance holds the lock but did not take
// the request within `waitMs`; `failure` then says why.
enum class Claim { Run, Delivered, Failed };
Claim ClaimInstance(SingleInstance& instance, const std::vector<SingleInstance::Message>& messages,
                    std::string* failure = nullptr, int waitMs = 10000);

// The running instance's ties to the outside while it runs: the URLs and documents of its
// own command line reach it at the end of start-up, each hand-over of a later start reaches the App
// as an URL event, an opened document or a request for a download window, and SIGTERM runs
// the normal quit.
class FirstInstance {
 public:
  // Before the App's Open, so that its own URLs and documents wait for the end of start-up.
  FirstInstance(App& app, SingleInstance& instance, const Request& request);
  ~FirstInstance();
  FirstInstance(const FirstInstance&) = delete;
  FirstInstance& operator=(const FirstInstance&) = delete;

  // False when the socket could not be made: the application then runs on its own.
  bool Listening() const { return listening_; }

 private:
  std::unique_ptr<TermSignal> term_;
  bool listening_ = false;
};

int Main(int argc, char** argv);

}  // namespace AppLauncher
