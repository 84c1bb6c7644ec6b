#include "app/AppLauncher.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/IntakeRefusals.h"
#include "app/TermSignal.h"
#include "app/myglobal.h"
#include "platform/io/FileCopy.h"
#include "platform/io/FolderItem.h"
#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"
#include "platform/text/UrlCodec.h"
#include "platform/ui/Window.h"

namespace AppLauncher {

namespace {
constexpr std::string_view kUrlMarker = "$URL ";

// A desktop launcher names the files it opens with the program as file:// URLs.
std::string LocalPath(const std::string& arg) {
  constexpr std::string_view kFile = "file://";
  if (arg.rfind(kFile, 0) != 0) return arg;
  std::string rest = arg.substr(kFile.size());
  if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
  if (rest.empty() || rest.front() != '/') return {};  // another host's file
  return pf::DecodingFromURLMBS(rest);
}

// What a launcher hands over for the desktop entry's %U, or what people type.
bool IsTransferUrl(std::string_view arg) {
  for (const std::string_view scheme : {"http://", "https://", "ftp://"})
    if (pf::StartsWithText(arg, scheme)) return true;
  return false;
}

// An option of ours: "-x" or "--word"; "-word" is the toolkit's (X11 style).
bool IsOption(std::string_view arg) {
  return (arg.size() == 2 && arg[0] == '-' && arg[1] != '-') ||
         (arg.size() > 2 && arg.substr(0, 2) == "--");
}

bool StartsUrls(std::string_view arg) {
  return arg.rfind("$URL", 0) == 0;
}

// The URL text as "$URL " takes it.
std::string UrlText(std::string_view text) {
  return pf::ReplaceAllB(pf::ReplaceAllB(text, "\"", ""), ",", "\r");
}

// A plain argument is one URL, commas and quotes and all (image services put commas in their
// paths, and a launcher's %U hands one URL an argument); only a line break would part it.
std::string UrlLine(std::string_view arg) {
  std::string line;
  for (const char c : arg)
    if (c != '\r' && c != '\n') line.push_back(c);
  return line;
}

// The toolkit's own options (Qt's, with X11's): those that take a value, and those that stand
// alone. The toolkit reads them when it starts; the hand-over comes before that.
constexpr std::string_view kToolkitValueOptions[] = {"-platform",      "-platformpluginpath",
                                                     "-platformtheme", "-plugin",
                                                     "-qmljsdebugger", "-qwindowgeometry",
                                                     "-qwindowicon",   "-qwindowtitle",
                                                     "-session",       "-display",
                                                     "-geometry",      "-name",
                                                     "-title",         "-style",
                                                     "-stylesheet"};
constexpr std::string_view kToolkitFlags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb",
                                              "-sync"};

// The toolkit ends a start that cannot open its platform with a fatal message and an abort,
// after warnings that name the cause; this start says the cause in its own words, once, and
// ends with status 1 instead. The warnings are held until the toolkit is up, then passed on.
QtMessageHandler g_toolkitHandler = nullptr;
struct HeldNote {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<HeldNote> g_heldNotes;

// The display's own refusal (libxcb writes the server's reason to the standard error itself,
// a line that names no program) is held as well while the toolkit starts: in a file without a
// name, passed on once the toolkit is up, or read to name the cause when it is not.
class HeldStandardError {
 public:
  HeldStandardError() {
    file_ = memfd_create("quorvin-start", MFD_CLOEXEC);
    if (file_ < 0) return;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(file_, STDERR_FILENO) < 0) Drop();
  }
  ~HeldStandardError() { Release(true); }
  HeldStandardError(const HeldStandardError&) = delete;
  HeldStandardError& operator=(const HeldStandardError&) = delete;

  // The standard error back in place; what was held goes to it when `pass`. Returns the text.
  std::string Release(bool pass) {
    if (saved_ < 0) return {};
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t n = pread(file_, buffer, sizeof buffer, at);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
      at += n;
    }
    dup2(saved_, STDERR_FILENO);
    Drop();
    if (pass) (void)pf::io::WriteAll(STDERR_FILENO, text.data(), text.size());
    return text;
  }

 private:
  void Drop() {
    if (saved_ >= 0) close(saved_);
    if (file_ >= 0) close(file_);
    saved_ = file_ = -1;
  }
  int file_ = -1;
  int saved_ = -1;
};
HeldStandardError* g_heldError = nullptr;

void StartHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    g_heldNotes.push_back({type, context.category ? context.category : "", text});
    return;
  }
  std::vector<std::string> notes;
  if (g_heldError) {
    const std::string held = g_heldError->Release(false);
    for (size_t at = 0; at < held.size();) {
      const size_t end = std::min(held.find('\n', at), held.size());
      notes.push_back(held.substr(at, end - at));
      at = end + 1;
    }
  }
  for (const HeldNote& n : g_heldNotes) notes.push_back(n.text.toStdString());
  std::fputs(StartFailureText(notes, text.toStdString(), std::getenv("DISPLAY"),
                              std::getenv("WAYLAND_DISPLAY"))
                 .c_str(),
             stderr);
  std::fflush(stderr);
  _exit(1);
}
void PassHeldNotes() {
  for (const HeldNote& n : std::exchange(g_heldNotes, {})) {
    const QMessageLogContext context(nullptr, 0, nullptr, n.category.c_str());
    if (g_toolkitHandler)
      g_toolkitHandler(n.type, context, n.text);
    else
      std::fprintf(stderr, "%s\n", n.text.toLocal8Bit().constData());
  }
}

// The plugin name a toolkit note quotes after `lead`, else empty.
std::string QuotedAfter(const std::string& note, std::string_view lead) {
  const size_t at = note.find(lead);
  if (at == std::string::npos) return {};
  const size_t open = note.find('"', at + lead.size());
  const size_t close = open == std::string::npos ? open : note.find('"', open + 1);
  if (close == std::string::npos) return {};
  return note.substr(open + 1, close - open - 1);
}

constexpr const char* kUsage =
    "Usage: quorvin [FILE | URL]... ['$URL URL[,URL]...']\n"
    "Starts Quorvin, or hands the URLs and URL list files to the instance already running.\n"
    "\n"
    "  FILE           a URL list file (one URL per line) for the download window, also as a\n"
    "                 file:// URL\n"
    "  URL            an http, https or ftp URL for the download window, taken whole\n"
    "  $URL a,b       URLs for the download window, separated by commas\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "An argument that is neither an existing file nor such a URL is ignored with a line on\n"
    "standard error; any other option is refused.\n";
}  // namespace

std::optional<OptionAnswer> AnswerOptions(const std::vector<std::string>& args,
                                          std::string_view version) {
  for (size_t i = 1; i < args.size() && !StartsUrls(args[i]); ++i) {
    const std::string& a = args[i];
    if (!IsOption(a)) continue;
    if (a == "--help" || a == "-h") return OptionAnswer{kUsage, "", 0};
    if (a == "--version" || a == "-V")
      return OptionAnswer{"quorvin " + std::string(version) + "\n", "", 0};
    return OptionAnswer{"", "quorvin: unknown option " + a + "\n" + kUsage, 2};
  }
  return std::nullopt;
}

std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  const auto marker =
      std::find_if(args.begin(), args.end(), [](const std::string& a) { return StartsUrls(a); });
  for (auto it = args.begin(); it != args.end(); ++it) {
    const std::string& a = *it;
    const auto named = [&a](std::string_view o) { return a == o; };
    if (it != args.begin() && it < marker) {
      if (std::any_of(std::begin(kToolkitFlags), std::end(kToolkitFlags), named)) continue;
      if (std::any_of(std::begin(kToolkitValueOptions), std::end(kToolkitValueOptions), named)) {
        if (it + 1 != marker) ++it;
        continue;
      }
    }
    out.push_back(a);
  }
  return out;
}

std::string NoDisplayText(const char* display, const char* wayland) {
  const bool none = (!display || !*display) && (!wayland || !*wayland);
  if (none) return "quorvin: no display to show the windows on: DISPLAY is not set\n";
  return std::string("quorvin: the display ") + (display && *display ? display : wayland) +
         " could not be opened\n";
}

std::string StartFailureText(const std::vector<std::string>& notes, const std::string& fatal,
                             const char* display, const char* wayland) {
  std::string missing, unloaded;
  bool noConnection = false, noWayland = false, refused = false;
  std::vector<std::string> others;
  for (const std::string& note : notes) {
    // The X server's reasons for turning a client away for its authorization.
    if (note.find("Authorization required") != std::string::npos ||
        note.find("No protocol specified") != std::string::npos ||
        note.find("Invalid MIT-MAGIC-COOKIE") != std::string::npos) {
      refused = true;
    } else if (std::string name = QuotedAfter(note, "Could not find the Qt platform plugin");
               !name.empty()) {
      missing = name;
    } else if (name = QuotedAfter(note, "Could not load the Qt platform plugin"); !name.empty()) {
      unloaded = name;
    } else if (note.find("could not connect to display") != std::string::npos) {
      noConnection = true;
    } else if (note.find("Failed to create wl_display") != std::string::npos) {
      noWayland = true;
    } else if (!note.empty()) {
      others.push_back(note);
    }
  }
  if (!missing.empty()) {
    std::string text = "quorvin: the toolkit has no platform plugin \"" + missing + "\"";
    constexpr std::string_view kAvailable = "Available platform plugins are: ";
    if (const size_t at = fatal.find(kAvailable); at != std::string::npos) {
      std::string list = fatal.substr(at + kAvailable.size());
      list = list.substr(0, list.find('\n'));
      while (!list.empty() && (list.back() == '.' || list.back() == ' ')) list.pop_back();
      if (!list.empty()) text += " (it has " + list + ")";
    }
    return text + "\n";
  }
  if (refused)
    return std::string("quorvin: the display ") + (display && *display ? display : "") +
           " refused the program's authorization (XAUTHORITY holds no cookie it accepts)\n";
  if (noConnection) return NoDisplayText(display, nullptr);
  if (noWayland)  // the toolkit's own default when none is named
    return NoDisplayText(nullptr, wayland && *wayland ? wayland : "wayland-0");
  if (!unloaded.empty()) {
    std::string text =
        "quorvin: the toolkit's platform plugin \"" + unloaded + "\" could not be loaded";
    if (!others.empty()) text += ": " + pf::JoinFields(others, " ");
    return text + "\n";
  }
  std::string first = fatal.substr(0, fatal.find('\n'));
  return "quorvin: the toolkit could not start: " +
         (first.empty() ? std::string("no reason given") : first) + "\n";
}

Request ParseArguments(const std::vector<std::string>& args) {
  Request r;
  std::vector<std::string> urls;
  for (size_t i = 1; i < args.size() && !StartsUrls(args[i]); ++i) {
    if (IsTransferUrl(args[i])) {
      urls.push_back(UrlLine(args[i]));
      continue;
    }
    const std::string path = LocalPath(args[i]);
    pf::FolderItem item(path);
    if (!path.empty() && item && item.Exists() && !item.Directory())
      r.documents.push_back(item.AbsolutePath());
    else
      r.ignored.push_back(args[i]);
  }
  const std::string marked = pf::NthFieldB(pf::JoinFields(args, " "), kUrlMarker, 2);
  if (!marked.empty()) urls.push_back(UrlText(marked));
  r.urlText = pf::JoinFields(urls, "\r");
  return r;
}

std::string IgnoredText(const std::string& arg) {
  return "quorvin: ignored, neither an existing file nor an http, https or ftp URL: " + arg + "\n";
}

std::vector<SingleInstance::Message> Messages(const Request& request) {
  std::vector<SingleInstance::Message> m;
  if (!request.urlText.empty()) m.push_back({'U', request.urlText});
  for (const auto& d : request.documents) m.push_back({'D', d});
  // A start with nothing to hand over is the user asking for the program's window.
  if (m.empty()) m.push_back({'R', ""});
  return m;
}

Claim ClaimInstance(SingleInstance& instance, const std::vector<SingleInstance::Message>& messages,
                    std::string* failure, int waitMs) {
  using Result = SingleInstance::HandOverResult;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsedMs = [&start] {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count());
  };
  for (;;) {
    const SingleInstance::LockResult lock = instance.Lock();
    if (lock == SingleInstance::LockResult::Acquired) return Claim::Run;
    const Result r = instance.HandOver(messages, std::max(1, waitMs - elapsedMs()));
    if (r == Result::Delivered) return Claim::Delivered;
    // Without a lock to be had, a start that finds nobody runs on its own, as it always did.
    if (r == Result::NoInstance && lock == SingleInstance::LockResult::Unavailable)
      return Claim::Run;
    // The holder of the lock is between taking it and listening, or has just ended.
    if (r == Result::NoInstance && elapsedMs() < waitMs) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (failure)
      *failure = SingleInstance::FailureText(r == Result::NoInstance ? Result::NoAnswer : r);
    return Claim::Failed;
  }
}

FirstInstance::FirstInstance(App& app, SingleInstance& instance, const Request& request) {
  // The URL text is in lines already: the comma rule was the marker's alone.
  app.SetCommandLineUrls(request.urlText);
  app.SetStartupDocuments(request.documents);
  instance.Received = [&app](const SingleInstance::Message& m) {
    myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::Outside);
    if (m.kind == 'U')
      app.DeliverAppleEvent("misc", "uasw", m.data);
    else if (m.kind == 'D')
      app.DeliverOpenDocument(m.data);
    else
      app.MP_BringUpDownloadWindow();
  };
  listening_ = instance.Listen();
  term_ = std::make_unique<TermSignal>([&app] { app.Quit(0); });
}

FirstInstance::~FirstInstance() = default;

int Main(int argc, char** argv) {
  if (auto answer = AnswerOptions(std::vector<std::string>(argv, argv + argc), QUORVIN_VERSION)) {
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return answer->status;
  }
  // A later start hands over before the toolkit starts: from a shell without a display (ssh,
  // cron, a script) too.
  const Request request =
      ParseArguments(WithoutToolkitOptions(std::vector<std::string>(argv, argv + argc)));
  for (const std::string& arg : request.ignored) std::fputs(IgnoredText(arg).c_str(), stderr);
  SingleInstance instance;
  std::string failure;
  switch (ClaimInstance(instance, Messages(request), &failure)) {
    case Claim::Delivered:
      return 0;
    case Claim::Failed:
      std::fprintf(stderr, "quorvin: %s\n", failure.c_str());
      return 1;
    case Claim::Run:
      break;
  }

  g_toolkitHandler = qInstallMessageHandler(&StartHandler);
  auto heldError = std::make_unique<HeldStandardError>();
  g_heldError = heldError.get();
  QApplication qt(argc, argv);
  g_heldError = nullptr;
  // A platform that loads and finds no screen (a framebuffer without its device) would abort
  // at the first window.
  if (QGuiApplication::screens().isEmpty()) {
    heldError->Release(false);
    g_heldNotes.clear();
    qInstallMessageHandler(g_toolkitHandler);
    std::fputs("quorvin: no screen to draw on\n", stderr);
    std::fflush(stderr);
    _exit(1);  // as the start's handler does: nothing was made that needs its end
  }
  heldError.reset();
  qInstallMessageHandler(g_toolkitHandler);
  PassHeldNotes();
  QApplication::setApplicationName("Quorvin");
  QGuiApplication::setDesktopFileName("quorvin");  // ties the windows to the desktop entry
  QApplication::setQuitOnLastWindowClosed(false);
  const std::vector<std::string> args(argv, argv + argc);  // the toolkit's options taken

  App app(args);
  FirstInstance first(app, instance, request);
  const int code = app.Run();
  // A window that came after the quit had closed the others (a turn of a long read let it in)
  // closes now, saving its list, while the toolkit still runs.
  for (pf::Ref<pf::Window>& w : pf::Window::List()) w->TryClose(true);
  // Windows the module state still holds go while the toolkit and the window registry live.
  myglobal::MG_ResetModuleState();
  return code;
}

}  // namespace AppLauncher
