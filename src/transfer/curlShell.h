#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Post.h"
#include "platform/io/FileIdentity.h"
#include "platform/io/FolderItem.h"
#include "platform/proc/Shell.h"
#include "transfer/CurlCommand.h"
#include "transfer/CurlOutputFile.h"
#include "transfer/DownloadErrorCode.h"
#include "transfer/FileCheck.h"
#include "transfer/FileVersion.h"
#include "transfer/HttpExchange.h"
#include "transfer/PartialMark.h"
#include "transfer/ResponseHead.h"

class curlTimer;
class CurlDirectoryCreateThread;
namespace transfer {
class FileDecoding;
}

// One transfer through the external curl tool: a header probe ("curl -I -s", or a GET stopped
// after its head where HEAD is refused), then the download command into a file the shell opened
// in the download folder (one segment file in segment mode). Reports with
// DownloadStart, DownloadProcess, DownloadError and Completed; raises nothing after either end.
//
// The owner calls MP_Initialize, sets the properties, then MP_DownloadStart. A failure found
// while the start runs arrives on the next loop turn. curl runs from an argument vector in the
// folder it writes to; credentials, cookies and the proxy reach it on standard input.
class curlShell : public pf::Shell, public transfer::RequestSettings {
 public:
  // Program run as curl: "curl" on the PATH unless set (tests put a stand-in here).
  static std::string& Program();

  curlShell();
  ~curlShell() override;

  // ---- Properties the set-up writes ---------------------------------------------------
  int DirectorySave = 0;
  std::string Proxy;
  int ProxyPort = 0;
  std::string GetURL;
  std::string FileName;
  pf::FolderItem DownloadFolder;
  int SameFileName = 0;
  std::string ScriptSelDLFolder;
  std::string SaveFileName;
  // The item's partial file an earlier try left, as the owner knows it: continued if it is
  // there, marked or not.
  std::string OwnPartialName;
  // The item's own URL, as the user handed it over: the partial file is marked and judged by
  // it, whatever a redirect leads to. Empty: the URL the shell is started with.
  std::string ItemURL;
  std::string CRCHash;
  std::shared_ptr<transfer::FileCheck> CRCHashFileCheck;
  double SegmentSize = 0;
  double StartFileSize = 0;  // kept by the reset
  bool FinalSegmentCheck = false;
  bool BunkatuCheck = false;
  int32_t ID = 0;  // kept by the reset
  // Segment mode: the last try's answer was a 206 head (kept by the reset). A try that then
  // ends before its first byte met a server that cuts its ranges, not a connection turned away.
  bool RangeAnswered = false;
  // Segment mode: the version the probe saw, named in If-Range; an answer of another one, or
  // the whole file for a later segment's range, is refused. How the last answer stood to it
  // is kept by the reset, for the window to start again or go over one connection.
  transfer::FileVersion Version;
  transfer::FileVersion::Judgement Answered = transfer::FileVersion::Judgement::Same;
  std::string p_RedirectURL;
  double DownloadRestriction = 0;  // kept by the reset
  double TotalFileSize = 0;
  std::string LimitSpeed;
  bool KakuchoshiCheck = false;
  std::string CRLF = "\r\n";
  bool p_Header200OK_Check = false;
  bool ModifiedDateCheck = false;
  bool KakuchoshiHogo = false;

  // ---- Events ---------------------------------------------------------------------------
  std::function<void(curlShell&, const std::string& fileName, const pf::FolderItem& folder)>
      DownloadStart;
  // The file this run made or continues for the item (an old file that is overwritten once
  // an accepted answer has begun to replace it): the only one a retry may go on with. Single
  // mode only.
  std::function<void(curlShell&, const pf::FolderItem& file)> FileOpened;
  std::function<void(curlShell&, int percent, const std::string& receivedOfTotal,
                     const std::string& timeLeft, const std::string& speed,
                     const std::string& received)>
      DownloadProcess;
  std::function<void(curlShell&, int code, const std::string& fileName, const std::string& url,
                     const std::string& reason)>
      DownloadError;
  std::function<void(curlShell&, const std::string& result, bool verified, double size,
                     const pf::FolderItem& folder)>
      Completed;

  // ---- Operations -----------------------------------------------------------------------
  void MP_Initialize();
  void MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                        const std::string& proxyHost, int proxyPort, const std::string& referer);
  // `reason`: why, when neither the status nor the code's own text tells (curl's exit);
  // `fileError`: the errno of the file or folder that failed, 0 none.
  void MP_Error(int code, int httpStatus, const std::string& reason = {}, int fileError = 0);
  // What ended the last failure, while its DownloadError is raised.
  const transfer::Failure& LastFailure() const { return failed_; }
  void MP_DownloadProcess(int percent, const std::string& receivedOfTotal,
                          const std::string& timeLeft, const std::string& speed,
                          const std::string& received);
  void MP_DownloadStart2(const std::string& unused = {});
  void MP_cURLstart(const std::string& url);
  // The verifier's answer for the check of run `run`; an answer of an older run is dropped.
  void MP_Final(uint64_t run, transfer::HashAnswer answer);
  // The timer's turn while curl downloads: the answer is judged as soon as its head is in,
  // then progress is reported. The shell may have been reset when this returns.
  void MP_Tick(int percent, const std::string& receivedOfTotal, const std::string& timeLeft,
               const std::string& speed, const std::string& received);

  // The folder thread's way back: the layout is made (`folder`), or the shell moved on.
  void FolderReady(uint64_t run, const pf::FolderItem& folder);

  // What the last command was, for tests and the debug log (secrets are never in it).
  const transfer::CurlCommand& LastCommand() const { return lastCommand_; }
  uint64_t Run() const { return run_; }
  // The file curl wrote into: valid while Completed runs.
  pf::FileIdentity WrittenFile() const {
    return output_ ? pf::FileIdentity::Of(output_->Descriptor()) : pf::FileIdentity{};
  }

  // ---- Header helpers of the probe answer (pure) -----------------------------------------
  static std::string MP_RegEX_Content_Disposition(const std::string& text);
  static std::string MP_RegEX_contentlength(const std::string& text);
  static std::string MP_RegEX_SetCookie(const std::string& text);
  static std::string MP_RegEX_ContentType(const std::string& text);
  static std::string MP_URLListup2(const std::string& text);
  // The final name rule of a single download: the name the file gets, "" to keep its name.
  static std::string FinalName(const std::string& current, const std::string& saveName,
                               const std::string& extension, bool fixExtension, bool keepExtension);

 protected:
  void Event_Completed() override;

  void MP_DirectoryCreate(const pf::FolderItem& folder, const std::string& url);
  bool MP_FileCheck();
  void MP_GMT(const std::string& text);

  std::string Referer;
  std::string TrueFileName;
  bool StartOK = false;
  std::shared_ptr<CurlDirectoryCreateThread> myCurlDirectoryCreateThread;
  std::unique_ptr<curlTimer> mycURLTimer;
  pf::FolderItem DownloadItem;
  std::string LastData;
  std::string kakuchoshi;
  bool DirectoryCreateCheck = false;
  std::optional<pf::Date> ModifiedDate;

 private:
  transfer::Failure failed_;  // set just before each DownloadError
  class CheckAnswer;
  // What the answer to a download that asked for a range says so far.
  // Coded: a coded body that cannot be decoded into the file (a part, a segment, a coding we
  // do not know). CodedRest: a resume answered in a coding, no rest of the partial's bytes.
  // OtherVersion: a ranged answer of another version than the one asked for.
  enum class RangeAnswer { Pending, Fits, WrongRange, Whole, Coded, CodedRest, OtherVersion };
  // The version a ranged request of this run asks for: the probe's for a segment, the
  // partial file's for a resume.
  transfer::FileVersion AskedVersion() const;

  void ProbeAnswer(const std::string& output);
  // The FTP probe's answer: the file's time and size, then the download.
  void FtpProbeAnswer(const std::string& output);
  // The probe again as a GET, for a server that refuses HEAD; stopped once its head is in.
  void ProbeWithGet();
  void WatchProbe();
  void Answer200(const transfer::ResponseHead& head, bool later401);
  void AnswerRedirect(const transfer::ResponseHead& head, bool later401);
  // The target of a redirect answer, with the name it gives and the origin rule applied;
  // "" once an error was reported.
  std::string RedirectHop(const transfer::ResponseHead& head, bool later401);
  // The name still holds the file curl wrote; else the run fails saying so.
  bool StillAtName();
  void EndRedirect(const transfer::ResponseHead& head);
  std::optional<transfer::ResponseHead> LastAnswer() const;
  void RunDownload(bool resume);
  RangeAnswer JudgeAnswer() const;
  RangeAnswer JudgeAnswer(const std::optional<transfer::ResponseHead>& head) const;
  // The coding to undo for the file this shell saves (none for a file in its own coding).
  transfer::BodyDecoder::Coding Coding(const transfer::ResponseHead& head) const;
  void RefuseAnswer(int status);
  bool RestorePartial();
  void DropUncheckedResume();
  void DropCodedPartial();
  void DropEmptyFile();
  // A stop while curl writes: what the head says of the bytes goes into the mark.
  void MarkAtStop();
  // The answer was judged the file's bytes, plain: the mark vouches for all of them now.
  void MarkPlain(const transfer::ResponseHead& head);
  // The file again from byte 0, its mark vouching for none of it until the answer is judged.
  void StartOver();
  bool WebDownload() const;
  bool FtpDownload() const;
  // The mark of a file written from byte 0 until its answer is judged.
  transfer::PartialMark::State FreshMark() const;
  // Marks DownloadItem as this URL's and raises FileOpened for it: false when the handler
  // reset the shell.
  bool ClaimFile();
  // Opens the file curl writes, `way` as the name asks: false once an error was reported.
  bool OpenOutput(transfer::CurlOutputFile::Way way, const std::string& mark = "");
  // An accepted answer has begun: the working file takes the old file's name and is this
  // run's. False once an error was reported or the shell was reset.
  bool CommitOutput();
  // The file could not be written (`error`: errno, 0 unknown): reported, curl stopped.
  void OutputFailed(int error);
  int64_t OutputLength() const;
  std::string MarkSource() const { return !ItemURL.empty() ? ItemURL : firstURL_; }
  void DownloadEnd(const std::string& output);
  void DecodeStep();
  bool DropWrongBody();
  void RangeRefused(const transfer::ResponseHead& head, const std::string& output);
  // The file is whole: its last name, its dates, its check, then Completed.
  void Complete(const std::string& output, double length);
  void Finish(const std::string& output, bool verified, double size);
  // `output`: the descriptor curl's standard output writes to; -1 the output read here.
  bool RunCurl(const transfer::CurlCommand& command, int output = -1);
  transfer::CurlCommandInput CommandInput() const;
  void FailLater(int code);
  // Why curl failed, from its exit status and what it printed.
  std::string ExitReason(const std::string& output) const;

  uint64_t run_ = 0;      // renewed by every reset
  std::string firstURL_;  // the URL the owner started with: credentials stay with it
  int redirects_ = 0;
  int depth_ = 0;              // > 0 while the owner's start call runs
  bool startPending_ = false;  // curl starts on a later turn (counts as running)
  transfer::CurlCommand lastCommand_;
  int64_t from_ = -1;          // the first byte the download asked for; -1 no range asked
  bool answerJudged_ = false;  // its answer was judged and may be written
  bool dumpedHeads_ = false;   // the download prints its answer heads ("-D")
  bool createdEmpty_ = false;  // this run made the (still empty) file curl writes
  pf::FileIdentity atName_;    // the file at the name once it is done
  bool probeGet_ = false;      // the probe is a GET, the server having refused HEAD
  std::unique_ptr<transfer::CurlOutputFile> output_;  // what curl's standard output writes
  std::unique_ptr<CheckAnswer> checkAnswer_;
  std::unique_ptr<transfer::FileDecoding> decoding_;  // a coded file being decoded
  pf::Lifetime pending_;  // errors of a start, delivered on the next loop turn

  // What the partial file's mark says, and what a resume of it asks for.
  int64_t resumeFrom_ = -1;            // "-C" of the download running, FTP's included
  int64_t serverLength_ = -1;          // the file's length by the probe's plain answer; -1 unknown
  std::string ifRange_;                // the validator of the partial file a resume goes on with
  std::string probeValidator_;         // the validator of the probe's 200
  std::string ftpTime_;                // an FTP file's time (MDTM) by the probe; "" untold
  int64_t ftpSize_ = -1;               // an FTP file's size (SIZE) by the probe; -1 untold
  transfer::PartialMark::State mark_;  // written by ClaimFile
};
