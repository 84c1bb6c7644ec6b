#include "transfer/FileJointThread.h"

#include <QThreadPool>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "http/Url.h"
#include "platform/core/PausePoint.h"
#include "platform/io/WritableRoom.h"
#include "platform/text/Numbers.h"
#include "prefs/Pref.h"
#include "transfer/FileCheck.h"
#include "transfer/JointModule.h"
#include "transfer/PartialMark.h"
#include "transfer/SegmentFolder.h"

namespace transfer {

namespace {

constexpr int kRetryPauseMs = 50;
// How long a join that waits for a part sleeps unless the window wakes it, as it does when a
// segment completes: this only bounds how late it notices a stop.
constexpr int kWaitPauseMs = 250;

bool Blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string SizeText(int64_t bytes) {
  return pf::Format(std::round(static_cast<double>(bytes) / 1024.0), "###,###,###,###") + " KB";
}

}  // namespace

// Unlinking a part of some hundred MiB frees its blocks inside the call (a fifth of a second for
// 200 MiB with online discard), and the journal makes the join's next calls wait for it too.
// A part held open loses its name at once; its blocks are freed at the last close, which a pool
// thread makes once the joined file has its place.
class HeldParts {
 public:
  HeldParts() = default;
  HeldParts(const HeldParts&) = delete;
  HeldParts& operator=(const HeldParts&) = delete;
  ~HeldParts() { Release(); }

  // Kept open until the release, its name left for the folder's removal.
  void Hold(std::unique_ptr<pf::BinaryStream> open) {
    if (open) held_->push_back(std::move(open));
  }
  // The name goes only while it is still the part's: another file put there is left.
  void Delete(const pf::FolderItem& part, std::unique_ptr<pf::BinaryStream> open) {
    if (!open) return;
    if (open->IsAt(part)) part.Delete();
    held_->push_back(std::move(open));
  }
  void Release() {
    if (held_->empty()) return;
    QThreadPool::globalInstance()->start([held = std::move(held_)] { held->clear(); });
    held_ = std::make_shared<std::vector<std::unique_ptr<pf::BinaryStream>>>();
  }

 private:
  std::shared_ptr<std::vector<std::unique_ptr<pf::BinaryStream>>> held_ =
      std::make_shared<std::vector<std::unique_ptr<pf::BinaryStream>>>();
};

std::shared_ptr<SegmentJointWindow> FileJointThread::OwningWindow() const {
  auto window = p_DownloadWindow.lock();
  return window && window->IsCurrentJoint(*this) ? window : nullptr;
}

void FileJointThread::Run() {
  auto withWindow = [this](auto&& fn) {
    if (auto window = p_DownloadWindow.lock()) fn(*window);
  };
  HeldParts parts;
  OpenParts open;
  const Joined joined = JoinParts(open, parts);
  SegmentJointWindow::Item item;
  {
    auto window = OwningWindow();
    // A stop lets go of the join: what it joined so far stays for the next try.
    if (joined == Joined::Stopped || !window) return;
    item = window->JointItem();
  }

  const pf::FolderItem destination = pf::GetFolderItem(item.segmentDownloadFolder.NativePath());
  const pf::FolderItem segmentFolder = transfer::SegmentFolder(destination, p_FileName);
  // Every outcome ends the item; a kill before it leaves the parts to go on with. A window that
  // let go of the join meanwhile (a stop, its close, the quit; the hash check yields) has the
  // item come back: nothing is told.
  const auto ending = [&] {
    auto window = OwningWindow();
    if (!window) return false;
    window->RecordEnd(*this);
    return true;
  };
  if (joined == Joined::NoRoom) {
    // The item goes on over one connection from the front joined so far: the window tells.
    open = {};
    withWindow([&](SegmentJointWindow& w) { w.JoinWantsRoom(*this); });
    return;
  }
  if (joined == Joined::Broken) {
    // A part with a hole lost bytes a join took in before (segment0 went since): nothing of
    // the folder is of use.
    if (joinError_ == EIO) transfer::DropSegments(segmentFolder, {true, true, true, true, true});
    if (ending()) Fail(item, "セグメント破損エラー", "Error セグメント破損");
  } else if (joined == Joined::Failed) {
    if (ending()) Fail(item, "セグメント結合エラー");
  } else {
    // Checked before it takes its place: a file killed in its check is fetched again into
    // its SegmentFolder, never a second time beside itself, and a wrong file never shows
    // under the download's name.
    std::optional<HashAnswer> answer;
    if (!Blank(p_CRC)) answer = Verify(p_outF);
    const std::string sizeText = SizeText(p_outF.Length());
    // Until its end is recorded the joined file is the item's own under its name, of the
    // version and length its parts had: a kill then leaves a file its next try finds
    // complete, never one it saves a twin beside.
    if (answer != HashAnswer::Mismatch && !item.markURL.empty())
      (void)PartialMark::Set(p_outF, item.markURL,
                             {.plainBytes = p_outF.Length(), .validator = p_Version});
    if (answer == HashAnswer::Mismatch) {
      if (open[0]->IsAt(p_outF)) p_outF.Delete();
      RemoveSegmentFolder(segmentFolder);
      parts.Release();
      if (ending()) Report(item, *answer, p_FileName, sizeText);
    } else if (!MoveOut(destination, *open[0])) {
      if (ending()) Fail(item, "セグメント移動エラー");
    } else {
      pf::PausePoint("joined");
      RemoveSegmentFolder(segmentFolder);
      parts.Release();
      // Let go of after its parts went: the file keeps its mark (version and length), and the
      // item's next start finds it its own and whole. The line is kept with the record: a kill
      // from here on has the next start tell it.
      {
        auto window = OwningWindow();
        if (!window) return;
        window->RecordEndWithLine(*this,
                                  answer == HashAnswer::Match ? "OK 分割DL検証済" : "OK 分割DL",
                                  item.originalURL, final_.Name(), sizeText, item.comment);
      }
      PartialMark::Clear(final_);
      if (myglobal::Pref.FileComment == 1) final_.SetComment(http::RemoveUserInfo(p_OriginalURL));
      if (answer) {
        Report(item, *answer, final_.Name(), sizeText);
      } else {
        withWindow([&](SegmentJointWindow& w) {
          w.Log("OK 分割DL", item.originalURL, final_.Name(), sizeText, item.comment);
        });
      }
      if (myglobal::Pref.ModifiedDate == 1 && item.modifiedDate && final_.Exists()) {
        final_.SetCreationDate(*item.modifiedDate);
        final_.SetModificationDate(*item.modifiedDate);
      }
    }
  }
  // A window that was stopped while the join ran has let go of it and may already be busy
  // with another item: only the current join moves the queue on.
  if (auto window = OwningWindow()) window->MP_SegmentJointAllComplete();
}

FileJointThread::Joined FileJointThread::TakePart(int k, OpenParts& open) {
  std::optional<pf::FileIdentity> written;
  for (;;) {
    {
      auto window = OwningWindow();
      if (!window) return Joined::Stopped;
      written = window->CompletePart(k);
    }
    if (written) break;
    pf::Thread::Sleep(kWaitPauseMs);
  }
  // A part that is short, overlong or missing would give a joined file that is not the
  // download; one reached through a link is not ours to append or delete. Nor is any file
  // but the one its segment wrote, or one with a name elsewhere. Each is written: segment0
  // takes the others, and the others' blocks are freed as they go into it.
  const pf::FolderItem& part = k == 0 ? p_outF : p_inF[k];
  if (part.IsNil() || part.IsLink() || part.Parent().IsLink() || part.Directory())
    return Joined::Broken;
  open[k] = pf::BinaryStream::Open(part, true);
  if (!open[k]) return Joined::Broken;
  const pf::FileIdentity id = open[k]->Identity();
  p_SegmentFile[k] = *written;
  if (!id.Same(p_SegmentFile[k]) || id.links != 1) return Joined::Broken;
  return SegmentFileWhole(k, open[k]->Length(), p_SegmentLength) ? Joined::Done : Joined::Broken;
}

FileJointThread::Joined FileJointThread::JoinParts(OpenParts& open, HeldParts& parts) {
  Joined r = TakePart(0, open);
  int64_t start = p_SegmentLength[0];  // where part k begins in the file
  for (int k = 1; k <= 4 && r == Joined::Done; ++k) {
    r = TakePart(k, open);
    if (r != Joined::Done) break;
    const int64_t end = start + p_SegmentLength[k];
    const int64_t at = open[0]->Length();
    bool free = false;
    if (at < start) {
      r = Joined::Broken;
    } else if (at < end) {
      // Freeing a part costs the join time (the kernel drops its blocks in the call): where
      // the disk has room for the rest of the join twice over, the parts go at the end, on a
      // pool thread, with their folder.
      const std::optional<int64_t> room = pf::WritableRoomAt(p_outF.Parent().NativePath());
      int64_t rest = 0;
      for (int i = k; i <= 4; ++i) rest += p_SegmentLength[i];
      free = !room || *room < 2 * rest;
      joinError_ = JointModule::MG_AppendFreeing(
          *open[k], at - start, *open[0], [this] { return !OwningWindow(); }, free);
      if (joinError_ == ECANCELED)
        r = Joined::Stopped;
      else if (joinError_ == ENOSPC || joinError_ == EDQUOT)
        r = Joined::NoRoom;
      else if (joinError_ == EIO)
        r = Joined::Broken;
      else if (joinError_ != 0)
        r = Joined::Failed;
    }
    if (r == Joined::Done && k == 1) pf::PausePoint("join");
    // A part whose blocks could not be freed where room was short goes now; any other keeps
    // its name (and length) until the end, so that a kill leaves it complete for the next try.
    if (r == Joined::Done && free && open[k]->HoleFrom(0) > 0)
      parts.Delete(p_inF[k], std::move(open[k]));
    start = end;
  }
  if (r != Joined::Done) return r;
  // A write error that shows only at the close (a network file system, a quota) fails the
  // join. The parts keep their names until the file is out: a join that cannot move it
  // leaves every segment complete for the next try.
  if (!open[0]->Close()) return Joined::Failed;
  // Another file put at segment0's name since it was taken is not the joined file.
  if (!ReopenJoined(open[0])) return Joined::Broken;
  for (int k = 1; k <= 4; ++k) parts.Hold(std::move(open[k]));
  return Joined::Done;
}

bool FileJointThread::ReopenJoined(std::unique_ptr<pf::BinaryStream>& joined) const {
  // Only while the name still holds the file the first segment wrote, with no other name.
  joined = pf::BinaryStream::Open(p_outF, true);
  if (!joined) return false;
  const pf::FileIdentity id = joined->Identity();
  if (id.Same(p_SegmentFile[0]) && id.links == 1) return true;
  joined.reset();
  return false;
}

bool FileJointThread::MoveOut(const pf::FolderItem& destinationFolder,
                              const pf::BinaryStream& joined) {
  if (destinationFolder.IsNil() || !destinationFolder.Directory()) return false;
  // An existing file of the final name is never replaced: the joined file takes the free
  // numbered name beside it.
  const std::string name = JointModule::MG_FreeFileName(p_FileName, destinationFolder);
  const pf::FolderItem target = destinationFolder.Child(name);
  if (target.IsNil() || target.Exists()) return false;
  // Named and moved in one step: a leftover of the final name inside the SegmentFolder (an
  // earlier join that could not move out) would make a rename there fail every time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(p_RetryMs);
  while (!p_outF.MoveFileTo(target)) {
    if (target.Exists() || std::chrono::steady_clock::now() >= deadline) return false;
    pf::Thread::Sleep(kRetryPauseMs);
  }
  // Only the joined file itself is the download: another put at its name since is not.
  if (!joined.IsAt(target)) {
    target.Delete();
    return false;
  }
  final_ = target;
  return true;
}

void FileJointThread::RemoveSegmentFolder(const pf::FolderItem& segmentFolder) {
  if (segmentFolder.IsNil()) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(p_RetryMs);
  while (segmentFolder.Exists()) {
    segmentFolder.DeleteRecursive();
    if (!segmentFolder.Exists() || std::chrono::steady_clock::now() >= deadline) break;
    pf::Thread::Sleep(kRetryPauseMs);
  }
  if (!segmentFolder.Exists()) PartialMark::Clear(segmentFolder);  // this run's list of it
}

HashAnswer FileJointThread::Verify(const pf::FolderItem& file) {
  p_CRCCheck = 0;
  {
    FileCheck check;
    check.p_FileJointThread = this;
    check.MP_CheckStart(file, p_CRC);
    while (p_CRCCheck == 0) pf::Thread::Yield();
  }
  return static_cast<HashAnswer>(p_CRCCheck);
}

void FileJointThread::Report(const SegmentJointWindow::Item& item, HashAnswer answer,
                             const std::string& fileName, const std::string& sizeText) {
  auto window = p_DownloadWindow.lock();
  if (!window) return;
  switch (answer) {
    case HashAnswer::Mismatch:
      window->SetVerificationText("ハッシュ不一致");
      window->ErrorLogPrint("Download Error - " + item.currentURL + "    " + "ハッシュ不一致");
      window->Log("Error ハッシュ不一致", item.originalURL, fileName, sizeText, item.comment);
      break;
    case HashAnswer::NotVerified:
      // A hash of a length no kind has, or a file that could not be read, says nothing
      // against the file: keep it.
      window->SetVerificationText("ハッシュ未検証");
      window->ErrorLogPrint("Download Error - " + item.currentURL + "    " +
                            (FileCheck::KindOf(p_CRC) == FileCheck::kNone
                                 ? "ハッシュ値の形式が不明のため未検証"
                                 : "ファイルを読めないため未検証"));
      window->Log("OK 分割DL", item.originalURL, fileName, sizeText, item.comment);
      break;
    case HashAnswer::Match:
      window->SetVerificationText("検証完了  ハッシュ値が一致しました");
      window->Log("OK 分割DL検証済", item.originalURL, fileName, sizeText, item.comment);
      break;
  }
}

void FileJointThread::Fail(const SegmentJointWindow::Item& item, const std::string& why,
                           const std::string& result) {
  auto window = p_DownloadWindow.lock();
  if (!window) return;
  window->ErrorLogPrint("Download Error - " + item.currentURL + "    " + why);
  window->Log(result, item.originalURL, p_FileName, "不明", item.comment);
}

}  // namespace transfer
