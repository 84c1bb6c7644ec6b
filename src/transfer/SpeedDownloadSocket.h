#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Post.h"
#include "platform/io/BinaryStream.h"
#include "platform/io/FolderItem.h"
#include "platform/net/TCPSocket.h"
#include "transfer/ChunkedDecoder.h"
#include "transfer/ResponseHead.h"
#include "transfer/SpeedSocketTimeOutTimer.h"
#include "transfer/TransferUrl.h"

class SpeedDirectoryCreateThread;

// One byte range (a segment) of a split download, fetched into the file "segment" + ID of the
// SegmentFolder "~" + file name. Each start judges the first answer on a check connection,
// then writes the answer of a second, transfer connection, continuing a partial segment file.
//
// Events, all raised from the loop: Connected (the base's, after each request), I_DownloadStart,
// I_FileSize, DownloadComplete, Error (the base's: idle again, or the peer closed early) and
// DownloadError (after the reset; no Error follows). A handler may reset, restart or destroy
// the socket. A failure found while a segment is being started is raised on the next loop
// turn, never inside the start call.
class SpeedDownloadSocket : public pf::TCPSocket, public transfer::TimeOutTarget {
 public:
  SpeedDownloadSocket();
  ~SpeedDownloadSocket() override;

  // Configuration, set after MP_Initialize and before MP_DownloadStart.
  double TimeOut = 10000;  // ms of inactivity; kept by the reset
  int DirectorySave = 0;   // FolderCreationMode; 1 or more runs the folder task
  std::string ScriptSelDLFolder;
  int64_t StartFileSize = 0;  // kept by the reset: the window restarts from it
  int64_t SegmentSize = 0;
  int ID = 0;  // segment index, kept by the reset
  bool FinalSegmentCheck = false;
  int RedirectKinsi = 0;
  int CommentCheck = 0;
  double FileBufferSize = 65536;
  std::vector<std::string> SetCookie;
  std::string UserAgent;
  std::string AuthorizationID;
  std::string AuthorizationPass;
  int AuthorizationOption = 0;
  std::string TrueFileName;
  std::string SaveFileName;
  int SameFileName = 0;  // read by nobody here: segment files are always continued
  bool CustomHeaderCheck = false;
  std::array<bool, 8> CustomHeaderUse{};
  std::array<std::string, 8> CustomHeader{};
  bool HTTP11Check = false;
  bool HTTP11ZeroResume = false;

  // State the window and the tests read.
  bool ConnectionCheck = false;
  bool SSLcheck = false;
  pf::FolderItem DownloadFolder;    // holds the SegmentFolder
  std::vector<std::string> Cookie;  // CookieJarEntry values from redirects
  SpeedSocketTimeOutTimer TimeOutTimer;

  // The length a complete segment file has.
  int64_t ExpectedLength() const;
  // The URL as last started, credentials included; empty exactly while idle.
  const std::string& OriginalURL() const { return OriginalURL_; }

  std::function<void(SpeedDownloadSocket&, double total, double saved)> I_FileSize;
  std::function<void(SpeedDownloadSocket&, double total, double resumeFrom,
                     const std::string& fileName, const pf::FolderItem& folder)>
      I_DownloadStart;
  std::function<void(SpeedDownloadSocket&, double saved)> DownloadComplete;
  std::function<void(SpeedDownloadSocket&, int code, const std::string& fileName,
                     const std::string& url, const std::string& reason)>
      DownloadError;

  void MP_Initialize();
  void MP_Error(int code, int status) override;
  void MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                        const std::string& proxyHost, int proxyPort, const std::string& referer,
                        const std::string& fileName);
  void MP_DownloadStart2(const pf::FolderItem& folder);

 protected:
  void Event_Connected() override;
  void Event_DataAvailable() override;
  void Event_Error() override;

  void MP_GET(bool sendAuth);
  bool MP_FileCheck();
  void MP_FileSave(std::string_view data);
  void MP_LastFileSave();
  void MP_Header200(std::string_view body);
  void MP_Header206(std::string_view body);
  void MP_Header30X();
  void MP_Header401();
  void MP_DirectoryCreate(const pf::FolderItem& folder, const std::string& url);

 private:
  friend class SpeedDirectoryCreateThread;

  void Connect();
  void FailLater(int code);
  void OnHead();
  void OpenAndWrite(std::string_view body, bool append, double total);
  void Complete();
  // The socket still runs the request it ran when the token was taken.
  struct Token {
    std::shared_ptr<bool> alive;
    uint64_t request;
  };
  Token Take() const { return {alive_, request_}; }
  bool Current(const Token& t) const { return *t.alive && t.request == request_; }

  bool DownloadCheck = false;
  bool ResumeCheck = false;
  bool TrueDownloadCheck = false;
  bool ProxyCheck = false;
  bool ChunkCheck = false;
  std::unique_ptr<pf::BinaryStream> DownloadStream;
  pf::FolderItem DownloadItem;
  std::string OriginalURL_;
  std::string FileName;
  std::string Referer;
  std::string Proxy;
  int ProxyPort = 0;
  int64_t ResumeFileSize = 0;
  int64_t TotalFileSize = 0;
  int64_t TotalSaveSize = 0;
  int64_t fileLength_ = 0;  // bytes in the segment file, written ones only
  std::string FileBuffer;
  int RedirectCount = 0;
  int AuthorizationCount = 0;
  int64_t requestedFirst_ = 0;  // first byte asked for on this connection
  std::string firstURL_;
  std::vector<std::string> ownerCookies_;
  transfer::TransferUrl target_;
  transfer::ResponseHead head_;
  transfer::ChunkedDecoder decoder_;
  std::shared_ptr<SpeedDirectoryCreateThread> DownloadDirectoryThread;
  pf::Lifetime pending_;  // errors found during a start, raised on the next turn
  uint64_t request_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
