#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/core/Thread.h"
#include "platform/io/BinaryStream.h"
#include "platform/io/FileIdentity.h"
#include "platform/io/FolderItem.h"
#include "transfer/FileCheck.h"

namespace transfer {

class FileJointThread;
class HeldParts;

// What the join task needs of its download window.
class SegmentJointWindow {
 public:
  // The window's per-item values, taken once when the task starts: a stop clears them on
  // the window while the task still needs them.
  struct Item {
    pf::FolderItem segmentDownloadFolder;  // p_SegmentDownloadFolder: holds the SegmentFolder
    std::string originalURL;               // p_OriginalURL, for the history
    std::string comment;                   // p_Comment
    std::optional<pf::Date> modifiedDate;  // p_ModifiedDate
    std::string currentURL;                // EditField1, for the error log
    std::string markURL;                   // MP_ItemURL: the joined file's until it ends
  };

  virtual ~SegmentJointWindow() = default;
  virtual Item JointItem() const = 0;
  // True while the window still holds `task` as its p_FileJointThread; a stop lets go of it.
  virtual bool IsCurrentJoint(const FileJointThread& task) const = 0;
  virtual void SetVerificationText(const std::string& text) = 0;  // StaticText1
  virtual void ErrorLogPrint(const std::string& message) = 0;     // LogModule.MG_ErrorLogPrint
  virtual void Log(const std::string& result, const std::string& url, const std::string& fileName,
                   const std::string& size, const std::string& comment) = 0;  // LogModule.MG_Log
  virtual void MP_SegmentJointAllComplete() = 0;
  // The file segment `k` wrote once it holds its whole range; nullopt while it runs. The join
  // takes each part in as soon as it and every one before it are complete; the window wakes
  // it (pf::Thread::Wake) as each segment completes.
  virtual std::optional<pf::FileIdentity> CompletePart(int k) const = 0;
  // The parts cannot be joined for want of room; nothing is told yet, and segment0 holds the
  // front of the file joined so far.
  virtual void JoinWantsRoom(const FileJointThread& /*task*/) {}
  // The join of `task` has come to its outcome: the item's end is recorded before anything
  // tells it or the parts go.
  virtual void RecordEnd(const FileJointThread& /*task*/) {}
  // The same with what the history line that tells it will say.
  virtual void RecordEndWithLine(const FileJointThread& task, const std::string& /*result*/,
                                 const std::string& /*url*/, const std::string& /*fileName*/,
                                 const std::string& /*size*/, const std::string& /*comment*/) {
    RecordEnd(task);
  }
};

// Joins the five segment files of a split download into the final file. It starts with the
// split and takes each part in as soon as it and every part before it are complete, while
// the later ones still come: segment1 to segment4 are appended onto segment0 in order, each
// from where segment0 ends, and each part's blocks are freed once it is in, so the split
// takes the room of its file and of one part at most, and a kill in the middle leaves every
// byte once (a part taken in keeps its length and reads as a hole). Then it verifies the hash,
// marks the joined file with the item's URL and version, moves it out of the SegmentFolder
// into the download folder under a free name (a file that fails its hash is deleted
// instead), removes the SegmentFolder and writes the history. A segment of the wrong length,
// one reached through a symbolic link, or any file but the one its segment wrote (a hard
// link put at the name) stops it before it is appended. The parts are joined through the
// descriptors so checked, never by their names again. Where the disk has no room for the
// join, the window is told and segment0 keeps the front joined so far.
class FileJointThread : public pf::Thread {
 public:
  std::weak_ptr<SegmentJointWindow> p_DownloadWindow;
  std::array<pf::FolderItem, 5> p_inF;  // 1 to 4: "segment" + i; 0 is not used
  pf::FolderItem p_outF;                // "segment0", which becomes the final file
  // The planned length of each segment file (SegmentPlan::ExpectedLength), 0 to 4.
  std::array<int64_t, 5> p_SegmentLength{};
  // The file each segment wrote, 0 to 4 (as the window reports it complete): a part that is
  // another file is not joined.
  std::array<pf::FileIdentity, 5> p_SegmentFile{};
  std::string p_FileName;
  std::string p_OriginalURL;  // for the file comment
  std::string p_CRC;          // expected hash; empty = none
  std::string p_Version;      // FileVersion::Text of the parts, for the joined file's mark
  int p_CRCCheck = 0;         // 0 waiting, then a HashAnswer

  // How long the move and the folder removal are retried.
  int p_RetryMs = 5000;

  // The final file after a join that put it in place.
  const pf::FolderItem& FinalFile() const { return final_; }

 protected:
  void Run() override;
  std::string ClassName() const override { return "FileJointThread"; }

 private:
  using OpenParts = std::array<std::unique_ptr<pf::BinaryStream>, 5>;
  enum class Joined { Done, Stopped, Broken, Failed, NoRoom };
  // The window while it still has this join as its own; none once it let go of it.
  std::shared_ptr<SegmentJointWindow> OwningWindow() const;
  // Waits for part `k`, then opens it: the file its segment wrote, of its planned length
  // (segment0 at least its own, and no more than the parts before the next one).
  Joined TakePart(int k, OpenParts& open);
  Joined JoinParts(OpenParts& open, HeldParts& parts);
  // The joined file open again after its checked close; false (and none open) when the name
  // holds another file.
  bool ReopenJoined(std::unique_ptr<pf::BinaryStream>& joined) const;
  bool MoveOut(const pf::FolderItem& destinationFolder, const pf::BinaryStream& joined);
  void RemoveSegmentFolder(const pf::FolderItem& segmentFolder);
  HashAnswer Verify(const pf::FolderItem& file);
  void Report(const SegmentJointWindow::Item& item, HashAnswer answer, const std::string& fileName,
              const std::string& sizeText);
  void Fail(const SegmentJointWindow::Item& item, const std::string& why,
            const std::string& result = "Error セグメント保存エラー");

  pf::FolderItem final_;
  int joinError_ = 0;  // errno of a join that failed
};

}  // namespace transfer
