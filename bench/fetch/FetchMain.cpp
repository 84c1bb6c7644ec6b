// quorvin-fetch [--curl] [--split] [--lag] URL FOLDER [MD5]: one headless download window with the
// first-run settings saves URL into FOLDER, as a user's window would: the URL goes in through the
// intake, the download button starts the queue, and the tool ends with the queue. Splitting is
// allowed only with --split (the window then decides by the probe, as for a user); --curl ticks
// the window's "cURL" box, so that the transfers run through the curl tool; MD5 becomes the
// item's expected hash. Before its last line it prints result=<history result> and, for a
// split download, the phases download_seconds (start to the last segment), join_seconds and
// hash_seconds, then phases=... (seconds from the program's exec: main, the first segment byte,
// each segment complete, segment0 whole, the file in place, the queue's end), and with --lag the
// gaps of a 10 ms timer (lag_p99_ms, lag_max_ms); the last line is "bytes=N seconds=S". Exit code 0
// only when the item ended OK.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "http/Url.h"
#include "platform/core/Timer.h"
#include "platform/io/FolderItem.h"
#include "support/BenchPrefs.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point from, Clock::time_point to) {
  return from == Clock::time_point{} || to == Clock::time_point{}
             ? 0
             : std::chrono::duration<double>(to - from).count();
}

// The window as a user's, with its history and error lines kept for the tool.
class FetchWindow : public DownloadWindow {
 public:
  std::string result, fileName;
  Clock::time_point verified;

  void Log(const std::string& r, const std::string& url, const std::string& name,
           const std::string& size, const std::string& comment) override {
    DownloadWindow::Log(r, url, name, size, comment);
    result = r;
    fileName = name;
  }
  void ErrorLogPrint(const std::string& message) override {
    DownloadWindow::ErrorLogPrint(message);
    std::fprintf(stderr, "%s\n", http::RemoveUserInfoInText(message).c_str());
  }
  void SetVerificationText(const std::string& text) override {
    DownloadWindow::SetVerificationText(text);
    verified = Clock::now();
  }
  double Received(int k) const { return p_DownloadSize[k]; }
  bool SegmentComplete(int k) const { return p_Attempt.SegmentAt(k).complete; }
  bool Idle() {
    return !MP_QueueRunning() && EditField1->Text().empty() &&
           PushButton1->Caption() == "ダウンロード";
  }
};

// Seconds since this process was started, from its start time in /proc (clock ticks since boot).
double SinceExec() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 -
         std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  bool split = false, lag = false, curl = false;
  int first = 1;
  for (; first < argc && std::string(argv[first]).rfind("--", 0) == 0; ++first) {
    const std::string flag = argv[first];
    if (flag == "--split") {
      split = true;
    } else if (flag == "--lag") {
      lag = true;
    } else if (flag == "--curl") {
      curl = true;
    } else {
      std::fprintf(stderr, "quorvin-fetch: unknown option %s\n", flag.c_str());
      first = argc;
    }
  }
  if (argc - first < 2 || argc - first > 3) {
    std::fprintf(stderr,
                 "usage: quorvin-fetch [--curl] [--split] [--lag] URL FOLDER [MD5]\n"
                 "  saves URL into the existing FOLDER through a headless download window;\n"
                 "  MD5 is the expected hash; exit 0 only when the item ended OK\n");
    return 2;
  }
  const std::string url = argv[first];
  const std::string folder = argv[first + 1];
  const std::string md5 = argc - first == 3 ? argv[first + 2] : "";
  if (!pf::FolderItem(folder).Directory()) {
    std::fprintf(stderr, "quorvin-fetch: %s is not an existing folder\n", folder.c_str());
    return 2;
  }
  QApplication app(argc, argv);

  bench::UseFirstRunPrefs();
  myglobal::Pref.BunkatsuMaeCheck = 1;
  myglobal::Pref.DLFolder = folder;
  // The saved file keeps the URL's name, so that the benchmarks find it.
  myglobal::Pref.KakuchoshiSuisoku = 0;
  myglobal::Pref.Log_hozon = 0;

  const auto started = Clock::now();
  const double startedSinceExec = SinceExec();
  auto window = pf::NewWindow<FetchWindow>();
  window->CheckBox1->SetValue(split);
  window->MP_BunkatuCheck(split);
  window->CheckBox2->SetValue(curl);
  window->MP_ReadDownloadList(url, "", false);
  if (window->EditField1->Text().empty()) {
    std::fprintf(stderr,
                 "quorvin-fetch: the window did not queue %s (it takes http and https URLs)\n",
                 url.c_str());
    return 2;
  }
  if (!md5.empty()) window->p_ListInfo->Value(ItemStore::Key(window->p_StageIndex, 17), md5);

  // The phases of a split download, sampled from the window's state.
  Clock::time_point allDone, joinStart, joined, joinEnd, ended, firstByte;
  std::vector<Clock::time_point> segmentDone(5);
  bool joinSeen = false;
  pf::Timer watch;
  watch.SetPeriod(5);
  watch.Action = [&] {
    const auto now = Clock::now();
    for (int k = 0; k < 5; ++k) {
      if (firstByte == Clock::time_point{} && window->Received(k) > 0) firstByte = now;
      if (segmentDone[k] == Clock::time_point{} && window->SegmentComplete(k)) segmentDone[k] = now;
    }
    // The join starts with the first complete segment; the download ends with the last.
    if (allDone == Clock::time_point{} && window->p_FileJointThread &&
        window->StaticText4->Text() == "セグメントファイル結合中")
      allDone = now;
    if (const auto& joint = window->p_FileJointThread) {
      joinSeen = true;
      if (joinStart == Clock::time_point{} && allDone != Clock::time_point{}) joinStart = now;
      // The hash is taken before the file moves out of its SegmentFolder: the join's part ends
      // once segment0 holds every byte.
      if (joined == Clock::time_point{} && joinStart != Clock::time_point{}) {
        int64_t whole = 0;
        for (const int64_t n : joint->p_SegmentLength) whole += n;
        if (!joint->p_outF.IsNil() && joint->p_outF.Length() == whole) joined = now;
      }
      if (joinEnd == Clock::time_point{} && !joint->FinalFile().IsNil()) joinEnd = now;
    }
    if (window->Idle()) {
      if (joinSeen && allDone == Clock::time_point{}) allDone = joinStart = now;
      ended = now;
      watch.SetMode(pf::Timer::kOff);
      QApplication::exit(0);
    }
  };
  watch.SetMode(pf::Timer::kMultiple);
  // --lag: how late a 10 ms timer fires while the window works.
  std::vector<double> gaps, downloadGaps, afterGaps;
  pf::Timer tick;
  Clock::time_point lastTick = Clock::now();
  tick.SetPeriod(10);
  tick.Action = [&] {
    const auto now = Clock::now();
    const double gap = std::chrono::duration<double, std::milli>(now - lastTick).count();
    gaps.push_back(gap);
    (allDone == Clock::time_point{} ? downloadGaps : afterGaps).push_back(gap);
    lastTick = now;
  };
  if (lag) tick.SetMode(pf::Timer::kMultiple);
  window->MP_StartPush();
  if (!window->Idle()) app.exec();
  if (ended == Clock::time_point{}) ended = Clock::now();

  const bool ok = window->result.rfind("OK", 0) == 0;
  const pf::FolderItem saved = pf::FolderItem(folder).Child(window->fileName);
  const double bytes = ok && !saved.IsNil() ? static_cast<double>(saved.Length()) : 0;
  // An item that never reached the history failed before its transfer: its reason is on the
  // status line.
  if (window->result.empty())
    std::fprintf(stderr, "quorvin-fetch: failed: %s\n", window->StaticText4->Text().c_str());
  std::printf("result=%s\nfile=%s\n", window->result.c_str(), window->fileName.c_str());
  if (allDone != Clock::time_point{}) {
    if (joinEnd == Clock::time_point{}) joinEnd = ended;
    const Clock::time_point whole = joined;
    // Without a hash the join ends when its file takes its place.
    const bool hashed = window->verified != Clock::time_point{};
    if (!hashed || joined == Clock::time_point{}) joined = joinEnd;
    std::printf("download_seconds=%.3f\njoin_seconds=%.3f\nhash_seconds=%.3f\n",
                Since(started, allDone), Since(joinStart, joined),
                hashed ? Since(joined, joinEnd) : 0.0);
    const auto at = [&](Clock::time_point t) {
      return t == Clock::time_point{} ? 0.0 : startedSinceExec + Since(started, t);
    };
    std::printf("phases=main %.3f first_byte %.3f segments", startedSinceExec, at(firstByte));
    for (const auto t : segmentDone) std::printf(" %.3f", at(t));
    std::printf(" whole %.3f placed %.3f ended %.3f\n", at(whole), at(joinEnd), at(ended));
  }
  const auto p99 = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
  };
  if (!gaps.empty()) {
    const double all = p99(gaps);
    std::printf("lag_ticks=%zu lag_p99_ms=%.1f lag_max_ms=%.1f", gaps.size(), all, gaps.back());
    // A split run: before and after the last segment (the join and the hash).
    if (!afterGaps.empty())
      std::printf(" download_p99_ms=%.1f join_p99_ms=%.1f", p99(downloadGaps), p99(afterGaps));
    std::printf("\n");
  }
  std::printf("bytes=%.0f seconds=%.3f\n", bytes, Since(started, ended));
  window->Close();
  return ok ? 0 : 1;
}
