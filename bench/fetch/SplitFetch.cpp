#include "SplitFetch.h"

#include <QCoreApplication>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>

#include "downloadwindow/SegmentPlan.h"
#include "transfer/FileJointThread.h"
#include "transfer/InfoDownloadSocket.h"
#include "transfer/SpeedDownloadSocket.h"

namespace {

// The part of the download window that a split download needs: plan, five sockets that
// restart a short segment from its saved length, the join and its answer.
class SplitDriver : public transfer::SegmentJointWindow,
                    public std::enable_shared_from_this<SplitDriver> {
 public:
  std::array<SpeedDownloadSocket, 5> sockets;
  SegmentPlan plan;
  std::array<bool, 5> complete{};
  pf::FolderItem folder, segmentFolderParent;
  std::string url, name, hash, result;
  std::shared_ptr<transfer::FileJointThread> joint;
  int restarts = 0;
  bool done = false;
  std::chrono::steady_clock::time_point joinStarted, joinEnded;

  void Start() {
    for (int k = 0; k < 5; ++k) {
      SpeedDownloadSocket& s = sockets[k];
      s.ID = k;
      s.I_DownloadStart = [this](SpeedDownloadSocket&, double, double, const std::string&,
                                 const pf::FolderItem& f) { segmentFolderParent = f; };
      s.DownloadComplete = [this, k](SpeedDownloadSocket&, double) {
        complete[k] = true;
        AllComplete();
      };
      s.Error = [this, k](pf::TCPSocket&) {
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
  void Segment(int k, int64_t start) {
    SpeedDownloadSocket& s = sockets[k];
    s.MP_Initialize();
    s.StartFileSize = start;
    s.SegmentSize = plan.count[k];
    s.FinalSegmentCheck = k == 4;
    s.FileBufferSize = 1024 * 1024;
    s.TrueFileName = s.SaveFileName = name;
    s.MP_DownloadStart(url, folder, "", 0, "", "segment" + std::to_string(k));
  }
  void AllComplete() {
    for (bool c : complete)
      if (!c) return;
    const pf::FolderItem seg = segmentFolderParent.Child("~" + name);
    joint = std::make_shared<transfer::FileJointThread>();
    joint->p_DownloadWindow = weak_from_this();
    joint->p_outF = seg.Child("segment0");
    for (int i = 1; i <= 4; ++i) joint->p_inF[i] = seg.Child("segment" + std::to_string(i));
    joint->p_FileName = name;
    joint->p_CRC = hash;
    joinStarted = std::chrono::steady_clock::now();
    joint->Start();
  }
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
    joinEnded = std::chrono::steady_clock::now();
    done = true;
    QCoreApplication::exit(0);
  }
};

}  // namespace

int RunSplitFetch(QCoreApplication& app, const std::string& url, const std::string& folderPath,
                  const std::string& expectedHash) {
  const pf::FolderItem folder(folderPath);
  const auto started = std::chrono::steady_clock::now();
  auto driver = std::make_shared<SplitDriver>();
  driver->folder = folder;
  driver->hash = expectedHash;
  InfoDownloadSocket probe;
  probe.DownloadError = [&](InfoDownloadSocket&, int code, const std::string&, const std::string&,
                            const std::string&, const std::string& reason) {
    std::fprintf(stderr, "probe failed: code %d %s\n", code, reason.c_str());
    app.exit(1);
  };
  probe.DownloadInfo = [&](InfoDownloadSocket& p, double size, const std::string& name, int,
                           const std::string& finalURL, const std::string&,
                           const std::optional<pf::Date>&) {
    p.MP_Initialize();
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
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const bool ok = rc == 0 && driver->done &&
                  (driver->result == "OK 分割DL" || driver->result == "OK 分割DL検証済");
  const double bytes = ok ? static_cast<double>(folder.Child(driver->name).Length()) : 0;
  if (!ok) std::fprintf(stderr, "split download failed: %s\n", driver->result.c_str());
  std::printf("result=%s\n", driver->result.c_str());
  if (ok) {
    std::printf("join_seconds=%.3f\n",
                std::chrono::duration<double>(driver->joinEnded - driver->joinStarted).count());
  }
  std::printf("bytes=%.0f seconds=%.3f\n", bytes, seconds);
  return ok ? 0 : 1;
}
