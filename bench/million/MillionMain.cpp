// quorvin-million save N: one headless download window queues the N URLs of one sequence
// pattern (an 86-byte URL), empties its queue through "Delete All", queues them again and is
// closed by a quit, which saves its list ("queue_seconds=... delete_seconds=...
// quit_seconds=... list_bytes=..."), with the resident size 1.5 s after "Delete All"
// ("rss_after_delete_all_mb=...").
// quorvin-million reopen N: a new window reads that saved list back and checks every item
// ("reopen_seconds=... shown_seconds=... longest_stall_ms=..."), shown_seconds counting from
// the program's start to the window's showing, the stall being the longest time the event
// loop went without a turn meanwhile; then items end one by one at the top of the long list
// ("item_ends_per_second=..."), and the window is closed ("rss_after_close_mb=..." 4 s later, its
// list saved by then).
// Both print the peak resident size of their process ("peak_rss_mb=...").
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/S_Menu.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/QueueHooks.h"
#include "links/MakeRenbanList.h"
#include "platform/ui/MenuItem.h"
#include "prefs/PreferenceFolder.h"
#include "support/BenchPrefs.h"

namespace {

using Clock = std::chrono::steady_clock;

// 86 bytes once the range is expanded to seven digits.
const std::string kPattern =
    "http://127.0.0.1:8080/a-rather-long/path/to/the/images/of/this/album/img_[1-1000000].jpg";

class MillionWindow : public DownloadWindow {
 public:
  void DeleteAll() {
    pf::MenuItem chosen("DeleteAll", S_Menu::DeleteAll());
    ListBox1_ContextualMenuAction(*ListBox1, chosen);
  }
  // The current item ends and the next one is taken from the top of the list.
  void EndCurrent() {
    EditField1->SetText("");
    MP_URLhokan();
  }
  int Items() { return ListBox1->ListCount() + (EditField1->Text().empty() ? 0 : 1); }
};

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// A size of /proc/self/status ("VmHWM:" the peak, "VmRSS:" the resident size now).
double StatusMb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == field) {
      double kb = 0;
      status >> kb;
      return kb / 1024;
    }
  return 0;
}

double PeakRssMb() {
  return StatusMb("VmHWM:");
}

// The loop runs for `ms`, as it would while the user looks at the window.
void RunLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// When the window is first shown after a start.
class ShownAt : public QObject {
 public:
  explicit ShownAt(Clock::time_point start) : start_(start) {}
  double seconds = -1;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show && seconds < 0)
      seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    return false;
  }

 private:
  Clock::time_point start_;
};

// The pattern with its range ending at n.
std::string Pattern(int n) {
  std::string p = kPattern;
  p.replace(p.find("1000000]"), 8, std::to_string(n) + "]");
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const auto programStart = Clock::now();
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode != "save" && mode != "reopen") {
    std::fprintf(stderr, "usage: quorvin-million save|reopen N\n");
    return 2;
  }
  const int n = std::atoi(argv[2]);
  QApplication app(argc, argv);
  bench::UseFirstRunPrefs();
  myglobal::Pref.SDLwindowListSave = 1;
  myglobal::Pref.Renbantenkai = 1;
  myglobal::Pref.RenbanAddZero = 0;
  QueueHooks::SetSequenceExpander(
      [](const std::string& line, std::vector<std::string>& list, int mode) {
        return myglobal::MG_MakeRenbanList(line, list, mode);
      });
  auto window = pf::NewWindow<MillionWindow>();

  if (mode == "save") {
    auto started = Clock::now();
    window->MP_ReadDownloadList(Pattern(n), "", false);
    const double queued = Seconds(started);
    const int items = window->Items();
    const double queuedRss = PeakRssMb();
    started = Clock::now();
    window->DeleteAll();
    const double deleted = Seconds(started);
    const int left = window->ListBox1->ListCount();
    // What the process still holds a moment after, once the freed memory went back.
    RunLoop(1500);
    const double deletedRss = StatusMb("VmRSS:");
    window->MP_ReadDownloadList(Pattern(n), "", false);
    started = Clock::now();
    window->TryClose(true);
    const double quit = Seconds(started);
    const pf::FolderItem list = prefs::PreferenceFolder::Find().Child(
        std::string("SDLlist_") + std::to_string(window->p_SDLwindowCount));
    std::printf(
        "queued=%d queue_seconds=%.2f queue_peak_rss_mb=%.0f rows_after_delete_all=%d "
        "delete_seconds=%.2f rss_after_delete_all_mb=%.0f quit_seconds=%.2f list_mb=%.1f "
        "peak_rss_mb=%.0f\n",
        items, queued, queuedRss, left, deleted, deletedRss, quit, list.Length() / 1e6,
        PeakRssMb());
    return items == n && left == 0 && list.Exists() ? 0 : 1;
  }

  // The loop's turns while the list is read back.
  QElapsedTimer sinceTurn;
  qint64 longest = 0;
  QTimer turns;
  turns.setInterval(0);
  QObject::connect(&turns, &QTimer::timeout,
                   [&] { longest = std::max(longest, sinceTurn.restart()); });
  const pf::FolderItem folder = prefs::PreferenceFolder::Find();
  std::string number;
  for (int i = 1; i <= folder.Count(); ++i)
    if (folder.Item(i).Name().rfind("SDLlist_", 0) == 0) number = folder.Item(i).Name().substr(8);
  window->Hide();
  sinceTurn.start();
  turns.start();
  const auto started = Clock::now();
  ShownAt shown(programStart);
  QWidget* top = window->Content()->window();
  top->installEventFilter(&shown);
  window->MP_ListRead(number);
  window->Show();
  const double reopened = Seconds(started);
  top->removeEventFilter(&shown);
  longest = std::max(longest, sinceTurn.elapsed());
  const int items = window->Items();
  const std::string pattern = Pattern(n);
  const std::string last = pattern.substr(0, pattern.find('[')) + std::to_string(n) + ".jpg";
  const int rows = window->ListBox1->ListCount();
  const bool lastBack = rows > 0 && window->ListBox1->Cell(rows - 1, 0) == last;
  std::printf(
      "reopened=%d reopen_seconds=%.2f shown_seconds=%.2f longest_stall_ms=%lld "
      "last_item_back=%d peak_rss_mb=%.0f\n",
      items, reopened, shown.seconds, static_cast<long long>(longest), lastBack ? 1 : 0,
      PeakRssMb());
  // Items ending one after the other on the long list, the loop taking its turn after each.
  constexpr int kEnds = 2000;
  const auto ending = Clock::now();
  for (int i = 0; i < kEnds; ++i) {
    window->EndCurrent();
    QApplication::processEvents();
  }
  std::printf("item_ends_per_second=%.0f\n", kEnds / Seconds(ending));
  // A closed window gives its records back: what the process holds a moment after the close.
  window->Close();
  window.Reset();
  RunLoop(4000);
  std::printf("rss_after_close_mb=%.0f\n", StatusMb("VmRSS:"));
  // The current item that "Delete All" left before the second batch was queued comes back too.
  return items == n + 1 && lastBack ? 0 : 1;
}
