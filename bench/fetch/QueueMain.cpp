// quorvin-queue paste N: the time one headless download window takes to list N URLs handed to
// it in one batch ("paste_seconds=S").
// quorvin-queue run BASE N FOLDER [lists|first]: a queue of the N URLs BASE + i + ".bin" (i from
// 0) run to its end with the first-run settings, one connection each, no pause between items
// ("items=N ok=K seconds=S items_per_second=R"); with "lists", saved window lists kept (in the
// preference folder under $HOME), as a user who keeps them has it; with "first", a first
// start's window as it is: split ticked, history kept (under $HOME) and lists on.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/core/Timer.h"
#include "support/BenchPrefs.h"

namespace {

using Clock = std::chrono::steady_clock;

class QueueWindow : public DownloadWindow {
 public:
  int ok = 0;
  void Log(const std::string& r, const std::string& url, const std::string& name,
           const std::string& size, const std::string& comment) override {
    DownloadWindow::Log(r, url, name, size, comment);
    if (r.rfind("OK", 0) == 0) ++ok;
  }
  bool Idle() {
    return !MP_QueueRunning() && EditField1->Text().empty() &&
           PushButton1->Caption() == "ダウンロード";
  }
};

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string mode = argc >= 2 ? argv[1] : "";
  const std::string option = mode == "run" && argc == 6 ? argv[5] : "";
  const bool first = option == "first";
  const bool lists = option == "lists" || first;
  if (!((mode == "paste" && argc == 3) || (mode == "run" && (argc == 5 || lists)))) {
    std::fprintf(stderr,
                 "usage: quorvin-queue paste N | quorvin-queue run BASE N FOLDER [lists|first]\n");
    return 2;
  }
  QApplication app(argc, argv);
  bench::UseFirstRunPrefs();
  myglobal::Pref.KakuchoshiSuisoku = 0;
  myglobal::Pref.SDLwindowListSave = lists ? 1 : 0;
  if (first) myglobal::Pref.Log_kiroku = 1;
  auto window = pf::NewWindow<QueueWindow>();
  window->CheckBox1->SetValue(first);
  window->MP_BunkatuCheck(first);

  if (mode == "paste") {
    const int n = std::atoi(argv[2]);
    std::string batch;
    for (int i = 0; i < n; ++i) batch += "http://127.0.0.1/item/" + std::to_string(i) + ".bin\r";
    const auto started = Clock::now();
    window->MP_ReadDownloadList(batch, "", false);
    std::printf("listed=%d paste_seconds=%.3f\n", window->ListBox1->ListCount() + 1,
                Seconds(started));
    window->Close();
    return 0;
  }
  const std::string base = argv[2];
  const int n = std::atoi(argv[3]);
  myglobal::Pref.DLFolder = argv[4];
  std::string batch;
  for (int i = 0; i < n; ++i) batch += base + std::to_string(i) + ".bin\r";
  const auto started = Clock::now();
  window->MP_ReadDownloadList(batch, "", false);
  pf::Timer watch;
  watch.SetPeriod(5);
  watch.Action = [&] {
    if (window->Idle()) QApplication::exit(0);
  };
  watch.SetMode(pf::Timer::kMultiple);
  window->MP_StartPush();
  app.exec();
  const double s = Seconds(started);
  std::printf("items=%d ok=%d seconds=%.3f items_per_second=%.1f\n", n, window->ok, s, n / s);
  window->Close();
  return window->ok == n ? 0 : 1;
}
