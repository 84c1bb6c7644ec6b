#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/io/BinaryStream.h"
#include "platform/io/FolderItem.h"
#include "platform/net/TCPSocket.h"
#include "transfer/ChunkedDecoder.h"
#include "transfer/FileCheck.h"
#include "transfer/ResponseHead.h"
#include "transfer/SocketTimeOutTimer.h"
#include "transfer/TransferUrl.h"

class DirectoryCreateThread;

// One HTTP/HTTPS transfer over one connection, into a file of the download folder (or the
// sub-folder its folder mode builds), with resume, redirects, one Basic retry and a hash check.
//
// Events, in order: Connected; I_DownloadStart; I_FileSize (a few times a second at most, and
// after the last block); then DownloadComplete + Error (done), DownloadError alone (failed),
// Error alone (the server closed before a body of known size was complete: the partial file
// stays for a resume), or DownloadComplete(received, false) + DownloadError 17 (no size given
// and the connection broke). Failures of the start itself are raised inside MP_DownloadStart.
class DownloadSocket : public pf::TCPSocket,
                       public transfer::TimeOutTarget,
                       public transfer::FileCheckOwner {
 public:
  DownloadSocket();
  ~DownloadSocket() override;

  // Settings written by the set-up.
  double TimeOut = 10000;
  int DirectorySave = 0;
  std::string ScriptSelDLFolder;
  int RedirectKinsi = 0;
  int CommentCheck = 0;
  double FileBufferSize = 65536;
  int SameFileName = 0;
  std::string SaveFilename;
  bool KakuchoshiCheck = false;
  bool KakuchoshiHogo = false;
  bool ModifiedDateCheck = false;
  double DownloadRestriction = 0;
  std::vector<std::string> SetCookie;
  std::string UserAgent;
  std::string AuthorizationID;
  std::string AuthorizationPass;
  int AuthorizationOption = -1;
  std::string CRCHash;
  std::string FormSendText;
  bool CustomHeaderCheck = false;
  std::array<bool, 8> CustomHeaderUse{};
  std::array<std::string, 8> CustomHeader{};
  bool HTTP11Check = false;
  bool HTTP11ZeroResume = false;

  // State.
  std::string FileName;
  std::string OriginalURL;
  pf::FolderItem DownloadItem;
  bool CRCHashCheck = false;
  std::shared_ptr<transfer::FileCheck> CRCHashFileCheck;
  std::string CRLF = "\r\n";
  bool ConnectionCheck = false;
  bool SSLcheck = false;
  bool DownloadCheck = false;  // the file is open and the body is being written
  bool ResumeCheck = false;
  bool TrueDownloadCheck = false;
  double ResumeFileSize = 0;
  std::vector<std::string> Cookie;
  std::optional<pf::Date> ModifiedDate;
  std::shared_ptr<DirectoryCreateThread> DownloadDirectoryThread;

  std::function<void(DownloadSocket&, double total, double resumeFrom, const std::string& name)>
      I_DownloadStart;
  std::function<void(DownloadSocket&, double total, double saved)> I_FileSize;
  std::function<void(DownloadSocket&, double size, bool verified)> DownloadComplete;
  std::function<void(DownloadSocket&, int code, const std::string& fileName, const std::string& url,
                     const std::string& reason)>
      DownloadError;

  void MP_Initialize();
  void MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                        const std::string& proxyHost, int proxyPort, const std::string& referer);
  void MP_Error(int code, int status) override;
  // The verifier's answer.
  void MP_Final(transfer::HashAnswer answer) override;

  // Called by the folder task with the folder reached.
  void MP_DownloadStart2(const pf::FolderItem& folder);

  // Body bytes held in memory, not yet written to the file.
  std::size_t BufferedBytes() const { return FileBuffer.size(); }

 protected:
  void Event_Connected() override;
  void Event_DataAvailable() override;
  void Event_Error() override;

  void MP_GET(bool withAuthorization);
  void MP_DirectoryCreate(const pf::FolderItem& folder, const std::string& url);

 private:
  enum class Phase { Idle, Head, Task, Body, Finishing };

  void OnHead();
  void MP_Header30X();
  void MP_Header401();
  void MP_Header200(int status);
  // Body bytes; false when the socket was reset or restarted by a handler meanwhile.
  bool OnBody(std::string_view data);
  bool MP_FileSave(std::string_view data);
  bool WriteBlock(std::string_view data);
  bool FlushBuffer();
  bool OpenLazily();
  void Progress(bool last);
  void Finish();
  void Complete(bool verified, bool finishFile);
  void ClosedByPeer();
  void KeepPartial();
  std::string FreeNumberedName(const pf::FolderItem& folder) const;
  bool Current(const std::shared_ptr<bool>& token, std::uint64_t request) const {
    return *token && request == request_;
  }

  pf::FolderItem DownloadFolder;
  std::string Referer;
  std::string Proxy;
  int ProxyPort = 0;
  int RedirectCount = 0;
  int AuthorizationCount = 0;
  transfer::TransferUrl target_;
  std::vector<std::string> ownerCookies_;
  std::string firstURL_;
  Phase phase_ = Phase::Idle;
  transfer::ResponseHead head_;
  transfer::ChunkedDecoder decoder_;
  bool chunked_ = false;
  double total_ = -1;
  int64_t saved_ = 0;  // bytes in the file, resumed ones included
  std::string contentType_;
  std::string FileBuffer;
  std::unique_ptr<pf::BinaryStream> stream_;
  bool truncatePending_ = false;  // an old file is replaced only once new data is there
  bool closedDuringTask_ = false;
  pf::FolderItem reachedFolder_;
  std::chrono::steady_clock::time_point lastProgress_{};
  std::uint64_t request_ = 0;
  transfer::SocketTimeOutTimer SocketTimeOutTimer;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
