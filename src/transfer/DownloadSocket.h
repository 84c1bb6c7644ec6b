#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/io/BinaryStream.h"
#include "platform/io/FolderItem.h"
#include "transfer/CarriedAnswer.h"
#include "transfer/FileCheck.h"
#include "transfer/HttpExchange.h"
#include "transfer/PartialMark.h"

class DirectoryCreateThread;

// Settings of the single transfer written by the set-up, besides those of every exchange.
struct DownloadSocketSettings {
  int DirectorySave = 0;
  std::string ScriptSelDLFolder;
  int CommentCheck = 0;
  double FileBufferSize = 65536;
  int SameFileName = 0;
  std::string SaveFilename;
  // The file of SaveFilename is this item's own partial file (the owner remembers the try
  // that left it): it is continued, marked or not.
  bool OwnPartial = false;
  // The item's own URL, as the user handed it over: the partial file is marked and judged by
  // it, whatever a redirect leads to. Empty: the URL the transfer is started with.
  std::string ItemURL;
  bool KakuchoshiCheck = false;
  bool KakuchoshiHogo = false;
  bool ModifiedDateCheck = false;
  double DownloadRestriction = 0;
  std::string CRCHash;
  // The probe's answer for the start's URL, when it carried the whole file: the transfer
  // takes it as its own answer, the same checks made, and asks nothing again.
  transfer::CarriedAnswer Carried;
};

// What one run of the single transfer has reached, as its owner reads it.
struct DownloadSocketState {
  std::string FileName;
  std::string OriginalURL;
  pf::FolderItem DownloadItem;
  bool CRCHashCheck = false;
  std::shared_ptr<transfer::FileCheck> CRCHashFileCheck;
  std::string CRLF = "\r\n";
  bool DownloadCheck = false;  // the file is open and the body is being written
  bool ResumeCheck = false;
  bool TrueDownloadCheck = false;
  double ResumeFileSize = 0;
  std::optional<pf::Date> ModifiedDate;
  std::shared_ptr<DirectoryCreateThread> DownloadDirectoryThread;
};

// One HTTP/HTTPS transfer over one connection, into a file of the download folder (or the
// sub-folder its folder mode builds), with resume, redirects, one Basic retry and a hash check.
//
// Events, in order: Connected; I_FileOpened (the file this run writes, made or opened: at the
// start, or at the first write for a file that is replaced); I_DownloadStart; I_FileSize (a few
// times a second at most, and after the last block); then DownloadComplete + Error (done),
// DownloadError alone (failed), Error alone (the server closed before a body of known size was
// complete: the partial file stays for a resume), or DownloadComplete(received, false) +
// DownloadError 17 (no size given and the connection broke). Failures of the start itself arrive on
// the next loop turn.
class DownloadSocket : public transfer::HttpExchange,
                       public DownloadSocketSettings,
                       public DownloadSocketState,
                       public transfer::FileCheckOwner {
 public:
  DownloadSocket();
  ~DownloadSocket() override;

  std::function<void(DownloadSocket&, double total, double resumeFrom, const std::string& name)>
      I_DownloadStart;
  std::function<void(DownloadSocket&, double total, double saved)> I_FileSize;
  // The file this run made or opened to write the item into: the only one a retry may go on
  // with. An old file that is to be overwritten is reported once new bytes replace it.
  std::function<void(DownloadSocket&, const pf::FolderItem& file)> I_FileOpened;
  std::function<void(DownloadSocket&, double size, bool verified)> DownloadComplete;
  // A redirect to an ftp URL, which only the owner can fetch; the socket is idle afterwards.
  std::function<void(DownloadSocket&, const std::string& url)> FtpRedirect;
  std::function<void(DownloadSocket&, int code, const std::string& fileName, const std::string& url,
                     const std::string& reason)>
      DownloadError;

  void MP_Initialize();
  void MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                        const std::string& proxyHost, int proxyPort, const std::string& referer);
  void MP_Error(transfer::DownloadErrorCode code, int status) override;
  // The verifier's answer.
  void MP_Final(transfer::HashAnswer answer) override;

  // Called by the folder task with the folder reached.
  void MP_DownloadStart2(const pf::FolderItem& folder);

  // Body bytes held in memory, not yet written to the file.
  std::size_t BufferedBytes() const { return x_.buffer.size(); }

 protected:
  void Event_Connected() override;
  void Event_Error() override;
  void RangeRefused() override;

  void MP_DirectoryCreate(const pf::FolderItem& folder, const std::string& url);
  // A 200 or 206 answer: names the file, judges range, size and coding, runs the folder task.
  void MP_Header200(int status);

  void Describe(transfer::HttpRequest& request) override;
  void OnAnswer(int status) override;
  bool TakeRedirect(const std::string& target) override;
  void Restart(const std::string& url, const std::string& referer) override;
  bool TakeBody(std::string_view bytes) override;
  int64_t TakeBodyDirect(int64_t max) override;
  void BodyEnded() override;
  void DecodedTooLarge() override;

 private:
  // One run's private part; the reset is one assignment.
  struct Run {
    pf::FolderItem folder;  // the download folder as given
    pf::FolderItem reachedFolder;
    double total = -1;
    int64_t saved = 0;  // bytes in the file, resumed ones included
    std::string contentType;
    std::string buffer;
    std::unique_ptr<pf::BinaryStream> stream;
    bool truncatePending = false;  // an old file is replaced only once new data is there
    bool closedDuringTask = false;
    bool coded = false;          // the answer is decoded on its way: no partial to resume
    bool askWhole = false;       // a resume answered in a coding is asked again without a range
    std::string source;          // the item's URL, or the one the run was started with
    std::string ifRange;         // the validator of the partial file a resume goes on with
    std::string wholeValidator;  // the validator of the last whole answer (a 200)
    int fileError = 0;           // errno of a failed folder or file step, where it is known
    pf::FileIdentity written;    // the file the body went into, once it is closed
  };

  bool MP_FileSave(std::string_view data);
  bool WriteBlock(std::string_view data);
  bool FlushBuffer();
  bool OpenLazily();
  bool Progress(bool last);
  // Writes what is buffered, raises the last progress and closes the file: false after the
  // socket failed (4) or was reset by the progress handler.
  bool FinishFile();
  void Finish();
  // The hash check if one is asked for, then Complete.
  void Verify();
  // A resume refused because the partial file is the whole file: it is complete as it is.
  void CompleteWithPartial();
  void Complete(bool verified);
  // The name still holds the file the body went into; else the run fails saying so.
  bool StillAtName();
  void ClosedByPeer();
  void KeepPartial();
  void DropWritten();
  void AskWhole();
  // Continues the existing file DownloadItem from its end over a new connection.
  void ResumeExisting(int64_t length);
  // What the partial mark of the item's file says now.
  transfer::PartialMark::State MarkState() const;
  // Marks the file just opened as this URL's unfinished download and reports it: false when
  // the handler moved the socket on.
  bool FileOpened();
  // Ends the run and reports the failure with `reason`.
  void Fail(transfer::DownloadErrorCode code, const std::string& reason, int status = 0,
            int fileError = 0);

  Run x_;
  transfer::SocketTimeOutTimer SocketTimeOutTimer;
};
