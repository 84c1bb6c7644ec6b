#include "transfer/FileJointThread.h"

#include <QThreadPool>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "http/Url.h"
#include "platform/core/PausePoint.h"
#include "platform/text/Numbers.h"
#include "prefs/Pref.h"
#include "transfer/FileCheck.h"
#include "transfer/JointModule.h"
#include "transfer/PartialMark.h"
#include "transfer/SegmentFolder.h"

namespace transfer {

namespace {

constexpr int kRetryPauseMs = 50;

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

void FileJointThread::Run() {
  SegmentJointWindow::Item item;
  {
    auto window = p_DownloadWindow.lock();
    if (!window) return;
    item = window->JointItem();
  }
  auto withWindow = [this](auto&& fn) {
    if (auto window = p_DownloadWindow.lock()) fn(*window);
  };

  const pf::FolderItem destination = pf::GetFolderItem(item.segmentDownloadFolder.NativePath());
  const pf::FolderItem segmentFolder = transfer::SegmentFolder(destination, p_FileName);
  HeldParts parts;
  OpenParts open;
  // Every outcome ends the item; a kill before it leaves the parts to go on with.
  const auto ending = [&] { withWindow([this](SegmentJointWindow& w) { w.RecordEnd(*this); }); };
  if (!PartsAsPlanned(open)) {
    ending();
    Fail(item, "セグメント破損エラー", "Error セグメント破損");
  } else if (!JoinParts(open, parts)) {
    ending();
    Fail(item, "セグメント結合エラー");
  } else {
    // Checked before it takes its place: a file killed in its check is fetched again into
    // its SegmentFolder, never a second time beside itself, and a wrong file never shows
    // under the download's name.
    std::optional<HashAnswer> answer;
    if (!Blank(p_CRC)) answer = Verify(p_outF);
    const std::string sizeText = SizeText(p_outF.Length());
    // Until its end is recorded the joined file is the item's own under its name: a kill
    // then leaves a file its next try finds complete, never one it saves a twin beside.
    if (answer != HashAnswer::Mismatch && !item.markURL.empty())
      (void)PartialMark::Set(p_outF, item.markURL);
    if (answer == HashAnswer::Mismatch) {
      if (open[0]->IsAt(p_outF)) p_outF.Delete();
      RemoveSegmentFolder(segmentFolder);
      parts.Release();
      ending();
      Report(item, *answer, p_FileName, sizeText);
    } else if (!MoveOut(destination, *open[0])) {
      ending();
      Fail(item, "セグメント移動エラー");
    } else {
      RemoveSegmentFolder(segmentFolder);
      parts.Release();
      // The line is kept with the record: a kill from here on has the next start tell it.
      withWindow([&](SegmentJointWindow& w) {
        w.RecordEndWithLine(*this, answer == HashAnswer::Match ? "OK 分割DL検証済" : "OK 分割DL",
                            item.originalURL, final_.Name(), sizeText, item.comment);
      });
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
  withWindow([this](SegmentJointWindow& w) {
    if (w.IsCurrentJoint(*this)) w.MP_SegmentJointAllComplete();
  });
}

bool FileJointThread::PartsAsPlanned(OpenParts& open) const {
  // A part that is short, overlong or missing would give a joined file that is not the
  // download; one reached through a link is not ours to append or delete. Nor is any file
  // but the one its segment wrote, or one with a name elsewhere: the first part is written.
  for (int i = 0; i < 5; ++i) {
    const pf::FolderItem& part = i == 0 ? p_outF : p_inF[i];
    if (part.IsNil() || part.IsLink() || part.Parent().IsLink() || part.Directory()) return false;
    open[i] = pf::BinaryStream::Open(part, i == 0);
    if (!open[i]) return false;
    const pf::FileIdentity id = open[i]->Identity();
    if (!id.Same(p_SegmentFile[i]) || id.links != 1 || open[i]->Length() != p_SegmentLength[i])
      return false;
  }
  return true;
}

bool FileJointThread::JoinParts(OpenParts& open, HeldParts& parts) {
  bool joined = true;
  for (int i = 1; i <= 4 && joined; ++i) {
    joined = JointModule::MG_Joint(*open[i], *open[0]);
    if (i == 1) pf::PausePoint("join");
    pf::Thread::Yield();
  }
  // A write error that shows only at the close (a network file system, a quota) fails the
  // join while every part is still there; the first part is then cut back to its own bytes.
  if (joined) joined = open[0]->Close() && ReopenJoined(open[0]);
  if (!joined) {
    if (!open[0] || !open[0]->IsOpen()) (void)ReopenJoined(open[0]);
    if (open[0]) (void)open[0]->Truncate(p_SegmentLength[0]);
    return false;
  }
  for (int i = 1; i <= 4; ++i) parts.Delete(p_inF[i], std::move(open[i]));
  return true;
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
