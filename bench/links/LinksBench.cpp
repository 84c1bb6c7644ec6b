// quorvin-links-bench: prints the best of five runs of each workload in milliseconds, and the
// longest gap between two turns of the event loop while the extractor thread scans.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "links/ExtractorThread.h"
#include "links/MakeRenbanList.h"
#include "links/URLALL.h"
#include "prefs/Pref.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// 50 000 links (40 000 href, 10 000 src) in about 5 MB of page.
std::string Page() {
  std::string page = "<html><head><title>bench</title></head><body>\n";
  // Padding that brings a line to about 100 bytes, so 50 000 lines make the 5 MB.
  const std::string filler(42, 'x');
  for (int i = 0; i < 50000; ++i) {
    const std::string n = std::to_string(i);
    // True for 4, 9, 14 and so on, one line in five. The running number makes each link different.
    if (i % 5 == 4)
      page += "<p>" + filler + "<img src=\"/img/p" + n + ".jpg\" alt=\"picture\"></p><br>\n";
    else
      page += "<p>" + filler + "<a href=\"d/page" + n + ".html\" target=\"_blank\">link</a></p>\n";
  }
  page += "</body></html>\n";
  return page;
}

// Keeps the shortest of five runs, since other load on the machine can only add time. The count
// comes from the last run.
double Best(const std::function<size_t()>& run, size_t& count) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    count = run();
    best = std::min(best, Ms(Clock::now() - start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  myglobal::Pref.HrefCheck = 1;
  myglobal::Pref.SrcCheck = 1;
  myglobal::Pref.Chofuku = 1;
  myglobal::Pref.SameHostCheck = 2;
  myglobal::Pref.Renbantenkai = 1;

  const std::string page = Page();
  size_t links = 0;
  const double extract = Best(
      [&] {
        // The state and the list are new in each run, so no run starts with the links of an
        // earlier one.
        URLALL::Extraction state;
        state.g_stop = true;
        std::vector<std::string> list;
        URLALL::MG_URLlink(page, "http://bench.example/dir/index.html", "", list, state);
        // Both scans get the same list and state, and the size returned afterwards covers the two
        // together.
        URLALL::MG_linkfile(page, "http://bench.example/dir/index.html", "", list, state);
        return list.size();
      },
      links);
  std::printf("extract: page %.1f MB, %zu links, %.1f ms (target < 200)\n",
              static_cast<double>(page.size()) / 1e6, links, extract);

  size_t urls = 0;
  const double expand = Best(
      [&] {
        std::vector<std::string> list;
        // The range covers 100 000 numbers, written six digits wide.
        myglobal::MG_MakeRenbanList("http://bench.example/photo/img[000001-100000].jpg", list, 0);
        return list.size();
      },
      urls);
  std::printf("expand: %zu URLs, %.1f ms (target < 200)\n", urls, expand);

  // The same extraction on its thread, with the loop's turns timed by a 0 ms timer.
  auto thread = std::make_shared<ExtractorThread>();
  // The inputs are set before Start, as the thread may read them as soon as it runs.
  thread->inURL = "http://bench.example/dir/index.html";
  thread->inHTMLSource = page;
  size_t handed = 0;
  thread->LinkFound = [&](ExtractorThread&, const std::string&, const std::string&) { ++handed; };
  Clock::time_point last = Clock::now();
  std::vector<double> gaps;
  QTimer beat;
  // A 0 ms timer fires once per turn of the loop, so the time between two calls shows how long the
  // loop was held up. The gap is stored before the test for the end, so the last one counts too.
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    gaps.push_back(Ms(now - last));
    last = now;
    if (thread->State() == pf::Thread::States::NotRunning) app.quit();
  });
  const auto start = Clock::now();
  thread->Start();
  // Started after the thread: a beat that found it not yet running would quit at once.
  beat.start(0);
  app.exec();
  const double took = Ms(Clock::now() - start);
  // Sorting through reverse iterators puts the longest gaps first, so the loop below prints the
  // five worst, or fewer if there were fewer turns.
  std::sort(gaps.rbegin(), gaps.rend());
  std::printf("thread: %zu links in %.1f ms, %zu loop turns, longest loop gaps", handed, took,
              gaps.size());
  for (size_t i = 0; i < gaps.size() && i < 5; ++i) std::printf(" %.1f", gaps[i]);
  std::printf(" ms (target <= 20)\n");
  // The targets are only printed; missing one does not change the exit code.
  return 0;
}
