#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/io/BinaryStream.h"
#include "platform/io/FileIdentity.h"
#include "platform/io/FolderItem.h"
#include "transfer/FileVersion.h"
#include "transfer/HttpExchange.h"
#include "transfer/SpeedSocketTimeOutTimer.h"

class SpeedDirectoryCreateThread;

// Settings of a segment written by the window's set-up after MP_Initialize, besides those of
// every exchange.
struct SpeedDownloadSocketSettings {
  int DirectorySave = 0;  // FolderCreationMode; 1 or more runs the folder task
  std::string ScriptSelDLFolder;
  int64_t SegmentSize = 0;
  bool FinalSegmentCheck = false;
  int CommentCheck = 0;
  double FileBufferSize = 65536;
  std::string TrueFileName;
  std::string SaveFileName;
  int SameFileName = 0;  // read by nobody here: segment files are always continued
  // The version the probe saw: every request names it in If-Range, and an answer of another
  // one (or the whole file for the range) is never written.
  transfer::FileVersion Version;
};

// One byte range (a segment) of a split download, fetched into the file "segment" + ID of the
// SegmentFolder "~" + file name. Each start judges the first answer on a check connection and,
// once the folder is made, writes that same answer; a partial segment file is continued on a
// second connection that asks for the rest of the range.
//
// Events, all raised from the loop: Connected (the base's, after each request), I_DownloadStart,
// I_FileSize (a few times a second at most, with the last block, and before the report of a
// connection that ended early), DownloadComplete, Error
// (the base's: idle again, or the peer closed early) and DownloadError (after the reset; no
// Error follows). A handler may reset, restart or destroy the socket. A failure found while a
// segment is being started is raised on the next loop turn, never inside the start call. A
// segment whose file cannot be written, flushed or closed fails with 4 and keeps its file.
class SpeedDownloadSocket : public transfer::HttpExchange, public SpeedDownloadSocketSettings {
 public:
  SpeedDownloadSocket();

  int64_t StartFileSize = 0;  // kept by the reset: the window restarts from it
  int ID = 0;                 // segment index, kept by the reset
  // The last request was answered with a 206 head for the range asked (kept by the reset):
  // a try that then ends before its first byte met a server that cuts its ranges, not one
  // that turned the connection away.
  bool RangeAnswered = false;
  // How the last answer stood to Version (kept by the reset): the window starts the item again
  // for another version and goes over one connection for the whole file.
  transfer::FileVersion::Judgement Answered = transfer::FileVersion::Judgement::Same;

  pf::FolderItem DownloadFolder;  // holds the SegmentFolder
  SpeedSocketTimeOutTimer TimeOutTimer;

  // The length a complete segment file has.
  int64_t ExpectedLength() const;
  // Bytes of the segment received so far, those in memory included; 0 while idle.
  int64_t HeldBytes() const { return x_.totalSaveSize; }
  // The segment file this run wrote, or found complete: valid while DownloadComplete runs.
  const pf::FileIdentity& WrittenFile() const { return x_.written; }
  // The URL as last started, credentials included; empty exactly while idle.
  const std::string& OriginalURL() const { return x_.url; }

  std::function<void(SpeedDownloadSocket&, double total, double saved)> I_FileSize;
  std::function<void(SpeedDownloadSocket&, double total, double resumeFrom,
                     const std::string& fileName, const pf::FolderItem& folder)>
      I_DownloadStart;
  std::function<void(SpeedDownloadSocket&, double saved)> DownloadComplete;
  std::function<void(SpeedDownloadSocket&, int code, const std::string& fileName,
                     const std::string& url, const std::string& reason)>
      DownloadError;

  void MP_Initialize();
  void MP_Error(transfer::DownloadErrorCode code, int status) override;
  void MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                        const std::string& proxyHost, int proxyPort, const std::string& referer,
                        const std::string& fileName);
  void MP_DownloadStart2(const pf::FolderItem& folder);

 protected:
  void Event_Connected() override;
  void Event_Error() override;

  void MP_GET() override;
  bool MP_FileCheck();
  bool MP_FileSave(std::string_view data);
  bool MP_LastFileSave();
  // I_FileSize when due (always once full); false when its handler moved the socket on.
  bool ReportSaved(bool full);
  void MP_Header200();
  void MP_Header206();
  void MP_DirectoryCreate(const pf::FolderItem& folder, const std::string& url);

  void Describe(transfer::HttpRequest& request) override;
  void OnAnswer(int status) override;
  void Restart(const std::string& url, const std::string& referer) override;
  bool TakeBody(std::string_view bytes) override;
  int64_t TakeBodyDirect(int64_t max) override;
  void BodyEnded() override;

 private:
  friend class SpeedDirectoryCreateThread;

  // One run's state; the reset is one assignment.
  struct Run {
    std::string url;
    std::string fileName;
    bool DownloadCheck = false;
    bool ResumeCheck = false;
    bool TrueDownloadCheck = false;
    std::unique_ptr<pf::BinaryStream> stream;
    pf::FolderItem item;
    int64_t resumeFileSize = 0;
    int64_t totalFileSize = 0;
    int64_t totalSaveSize = 0;
    int64_t fileLength = 0;  // bytes in the segment file, written ones only
    std::string buffer;
    int64_t requestedFirst = 0;  // first byte asked for on this connection
    int heldEnd = 0;             // how the connection ended while its answer was held; 0 open
    int fileError = 0;           // errno of a failed folder or file step, where it is known
    pf::FileIdentity written;    // the segment file as opened
  };

  // The check answer is good: it is held while the folder task runs, then written.
  void Checked();
  void OpenAndWrite(bool append, double total);
  // Writes the check connection's held answer.
  void WriteHeld();
  void Complete();
  // Ends the run and reports the failure with `reason`.
  void Fail(transfer::DownloadErrorCode code, const std::string& reason, int status = 0,
            int fileError = 0);
  // The connection ended before the segment was full: what arrived stays for the resume.
  void EndedEarly(bool socketError);

  Run x_;
  std::shared_ptr<SpeedDirectoryCreateThread> DownloadDirectoryThread;
};
