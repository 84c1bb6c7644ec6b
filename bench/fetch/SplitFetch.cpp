/*
 * Downloads one URL as five segments and reports where the time went. A probe learns the size, the
 * name and the final URL; its answer builds the plan and starts the five sockets. When the last
 * segment reports that it is complete, a join thread puts the segments together, and a hash check
 * of the joined file follows if a hash was given. The steps stamp one shared timeline on the way.
 * Each ending leaves the event loop, after which the outcome is read from the driver's result
 * text.
 */
#include "SplitFetch.h"

#include <QCoreApplication>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>

#include "downloadwindow/SegmentPlan.h"
#include "transfer/FileCheck.h"
#include "transfer/FileJointThread.h"
#include "transfer/InfoDownloadSocket.h"
#include "transfer/SpeedDownloadSocket.h"

namespace {

using Clock = std::chrono::steady_clock;

// When each step happened, so that a slow run shows where its time went.
struct Timeline {
  Clock::time_point started = Clock::now();
  // An unset point means that the step never happened; At and Print test for that, so a skipped
  // step must stay unstamped.
  Clock::time_point probeEnd, allDone, joinStart, joinEnd, hashStart, hashEnd;
  struct Segment {
    // Only the first connection counts as the check; each later one overwrites transferConnect, so
    // after a restart it holds the latest.
    Clock::time_point checkConnect, transferConnect, firstByte, lastByte;
    int connects = 0;
    int64_t reads = 0;  // body deliveries, to show the read size
    // The saved size last reported, overwritten at each delivery and not summed.
    int64_t bytes = 0;
  };
  std::array<Segment, 5> segments{};

  // Seconds since the start, or -1 for a step that never happened, which no real step can give.
  double At(Clock::time_point t) const {
    return t == Clock::time_point{} ? -1 : std::chrono::duration<double>(t - started).count();
  }
  // Both points must be set: an unset one would count from the clock's epoch.
  static double Between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  }
  void Print() const {
    std::printf("t_probe_end=%.3f\n", At(probeEnd));
    for (int k = 0; k < 5; ++k) {
      const Segment& s = segments[k];
      std::printf(
          "t_segment%d check_connect=%.3f transfer_connect=%.3f first_byte=%.3f last_byte=%.3f "
          "connects=%d mean_read=%.0f\n",
          k, At(s.checkConnect), At(s.transferConnect), At(s.firstByte), At(s.lastByte), s.connects,
          s.reads ? static_cast<double>(s.bytes) / static_cast<double>(s.reads) : 0);
    }
    std::printf("t_all_done=%.3f\nt_join_start=%.3f\nt_join_end=%.3f\n", At(allDone), At(joinStart),
                At(joinEnd));
    if (hashStart != Clock::time_point{})
      std::printf("t_hash_start=%.3f\nt_hash_end=%.3f\n", At(hashStart), At(hashEnd));
    std::printf("download_seconds=%.3f\njoin_seconds=%.3f\nhash_seconds=%.3f\n", At(allDone),
                Between(joinStart, joinEnd),
                hashStart == Clock::time_point{} ? 0.0 : Between(hashStart, hashEnd));
  }
};

// The part of the download window that a split download needs: plan, five sockets that
// restart a short segment from its saved length, the join and its answer. The hash runs after
// the join, not inside it, so that the two are timed apart.
class SplitDriver : public transfer::SegmentJointWindow,
                    public transfer::FileCheckOwner,
                    public std::enable_shared_from_this<SplitDriver> {
 public:
  std::array<SpeedDownloadSocket, 5> sockets;
  SegmentPlan plan;
  std::array<bool, 5> complete{};
  pf::FolderItem folder, segmentFolderParent;
  std::string url, name, hash, result;
  // The driver owns the join, while the join gets only a weak pointer back, so the two do not keep
  // each other alive.
  std::shared_ptr<transfer::FileJointThread> joint;
  transfer::FileCheck check;
  // Counts the DownloadError calls of all five segments together; the 51st ends the whole run.
  int restarts = 0;
  bool done = false;
  Timeline timeline;

  void Start() {
    for (int k = 0; k < 5; ++k) {
      SpeedDownloadSocket& s = sockets[k];
      s.ID = k;
      s.Connected = [this, k](pf::TCPSocket&) {
        Timeline::Segment& t = timeline.segments[k];
        (t.connects++ == 0 ? t.checkConnect : t.transferConnect) = Clock::now();
      };
      s.I_DownloadStart = [this, k](SpeedDownloadSocket&, double, double, const std::string&,
                                    const pf::FolderItem& f) {
        // AllComplete later looks for the segment folder, "~" plus the name, inside this folder,
        // so it must be known before the last segment completes.
        segmentFolderParent = f;
        timeline.segments[k].firstByte = Clock::now();
      };
      s.I_FileSize = [this, k](SpeedDownloadSocket&, double, double saved) {
        Timeline::Segment& t = timeline.segments[k];
        ++t.reads;
        t.bytes = static_cast<int64_t>(saved);
      };
      s.DownloadComplete = [this, k](SpeedDownloadSocket&, double) {
        timeline.segments[k].lastByte = Clock::now();
        // Set before AllComplete looks at the flags, or the last segment would not see itself as
        // done and the join would never start.
        complete[k] = true;
        AllComplete();
      };
      s.Error = [this, k](pf::TCPSocket&) {
        // A socket error after the segment is complete only resets the socket; starting it again
        // would fetch data that is already there.
        if (complete[k]) return sockets[k].MP_Initialize();
        Segment(k, sockets[k].StartFileSize);
      };
      s.DownloadError = [this, k](SpeedDownloadSocket&, int code, const std::string&,
                                  const std::string&, const std::string& reason) {
        std::fprintf(stderr, "segment %d: code %d %s\n", k, code, reason.c_str());
        if (++restarts > 50) return Finish("too many restarts");
        if (!complete[k]) Segment(k, sockets[k].StartFileSize);
      };
      Segment(k, plan.start[k]);
    }
  }
  // Starts or restarts segment k at the given start. The start is passed by value, so the callers'
  // StartFileSize is read before MP_Initialize runs on that same socket. The settings go in after
  // the reset and before MP_DownloadStart.
  void Segment(int k, int64_t start) {
    SpeedDownloadSocket& s = sockets[k];
    s.MP_Initialize();
    s.StartFileSize = start;
    s.SegmentSize = plan.count[k];
    // True for segment 4 alone, the last of the five.
    s.FinalSegmentCheck = k == 4;
    s.FileBufferSize = 1024 * 1024;
    s.TrueFileName = s.SaveFileName = name;
    s.MP_DownloadStart(url, folder, "", 0, "", "segment" + std::to_string(k));
  }
  void AllComplete() {
    // Runs after each completion and returns until all five flags are set, so only the last
    // segment to finish starts the join.
    for (bool c : complete)
      if (!c) return;
    timeline.allDone = Clock::now();
    const pf::FolderItem seg = segmentFolderParent.Child("~" + name);
    joint = std::make_shared<transfer::FileJointThread>();
    joint->p_DownloadWindow = weak_from_this();
    // Segment 0 is the output and segments 1 to 4 are the inputs, so the first segment's bytes
    // need no copy.
    joint->p_outF = seg.Child("segment0");
    for (int i = 1; i <= 4; ++i) joint->p_inF[i] = seg.Child("segment" + std::to_string(i));
    joint->p_FileName = name;
    timeline.joinStart = Clock::now();
    joint->Start();
  }
  // Leaves the loop with 0 even after a failure; the caller tells success from failure by the
  // result text, not by the exit code.
  void Finish(const std::string& why) {
    result = why;
    done = true;
    QCoreApplication::exit(0);
  }

  Item JointItem() const override { return {segmentFolderParent, url, "", {}, url}; }
  bool IsCurrentJoint(const transfer::FileJointThread& t) const override {
    return joint.get() == &t;
  }
  void SetVerificationText(const std::string&) override {}
  void ErrorLogPrint(const std::string& message) override {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
  void Log(const std::string& r, const std::string&, const std::string&, const std::string&,
           const std::string&) override {
    result = r;
  }
  void MP_SegmentJointAllComplete() override {
    timeline.joinEnd = Clock::now();
    // The result is the one Log kept from the join. A failed join, or a run without a hash, ends
    // here with hashStart unset, and Print then gives hash_seconds as 0.
    if (result != "OK 分割DL" || hash.empty()) return Finish(result);
    timeline.hashStart = Clock::now();
    check.p_DownloadSocket = this;
    check.MP_CheckStart(joint->FinalFile(), hash);
  }
  void MP_Final(transfer::HashAnswer answer) override {
    timeline.hashEnd = Clock::now();
    // Any answer other than Match is reported as a hash mismatch.
    Finish(answer == transfer::HashAnswer::Match ? "OK 分割DL検証済" : "Error ハッシュ不一致");
  }
};

}  // namespace

int RunSplitFetch(QCoreApplication& app, const std::string& url, const std::string& folderPath,
                  const std::string& expectedHash) {
  const pf::FolderItem folder(folderPath);
  // Must be owned by a shared_ptr, since AllComplete calls weak_from_this. Its timeline starts
  // here, so the probe counts towards download_seconds.
  auto driver = std::make_shared<SplitDriver>();
  driver->folder = folder;
  driver->hash = expectedHash;
  InfoDownloadSocket probe;
  probe.DownloadError = [&](InfoDownloadSocket&, int code, const std::string&, const std::string&,
                            const std::string&, const std::string& reason) {
    std::fprintf(stderr, "probe failed: code %d %s\n", code, reason.c_str());
    app.exit(1);
  };
  // The callbacks hold the probe's surroundings by reference, which works because this function
  // stays in app.exec() until the run ends.
  probe.DownloadInfo = [&](InfoDownloadSocket& p, double size, const std::string& name, int,
                           const std::string& finalURL, const std::string&,
                           const std::optional<pf::Date>&) {
    driver->timeline.probeEnd = Clock::now();
    p.MP_Initialize();
    // A file of exactly the minimum size is refused as well.
    if (size <= SegmentPlan::kMinimumSplitSize) {
      std::fprintf(stderr, "too small to split: %.0f bytes\n", size);
      return app.exit(1);
    }
    driver->url = finalURL;
    driver->name = name;
    driver->plan = SegmentPlan::Make(static_cast<int64_t>(size));
    driver->Start();
  };
  probe.MP_DownloadStart(url, folder, "", 0, "");
  const int rc = app.exec();
  const double seconds = Timeline::Between(driver->timeline.started, Clock::now());
  // Loop code 0 is not enough: Finish also gives 0 for failures, so the text must be one of the
  // two OK results.
  const bool ok = rc == 0 && driver->done &&
                  (driver->result == "OK 分割DL" || driver->result == "OK 分割DL検証済");
  // There is no join if the run ended before all segments were complete; the nil item then gives 0
  // bytes.
  const pf::FolderItem final = driver->joint ? driver->joint->FinalFile() : pf::FolderItem();
  const double bytes = ok && !final.IsNil() ? static_cast<double>(final.Length()) : 0;
  if (!ok) std::fprintf(stderr, "split download failed: %s\n", driver->result.c_str());
  std::printf("result=%s\n", driver->result.c_str());
  if (ok) driver->timeline.Print();
  std::printf("bytes=%.0f seconds=%.3f\n", bytes, seconds);
  return ok ? 0 : 1;
}
