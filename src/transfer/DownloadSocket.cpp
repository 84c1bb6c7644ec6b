#include "transfer/DownloadSocket.h"

#include "http/Kakuchoshi.h"
#include "http/SafeName.h"
#include "http/URIed.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/text/Bytes.h"
#include "transfer/DirectoryCreateThread.h"
#include "transfer/FileNameGuess.h"
#include "transfer/HttpRequest.h"
#include "transfer/ReasonText.h"
#include "transfer/RedirectCookies.h"

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(250);

}  // namespace

DownloadSocket::DownloadSocket() {
  SocketTimeOutTimer.p_Socket = this;
}

DownloadSocket::~DownloadSocket() {
  *alive_ = false;
  if (CRCHashFileCheck) CRCHashFileCheck->MP_Initialize();
}

void DownloadSocket::MP_Initialize() {
  pf::CatchAtEnd("DownloadSocket", "MP_Initialize", [&] {
    Close();
    SocketTimeOutTimer.Stop();
    ++request_;
    KeepPartial();
    stream_.reset();
    Secure = false;
    if (CRCHashFileCheck) CRCHashFileCheck->MP_Initialize();
    CRCHashFileCheck.reset();
    DownloadDirectoryThread.reset();
    DownloadFolder = {};
    DownloadItem = {};
    reachedFolder_ = {};
    ModifiedDate.reset();
    phase_ = Phase::Idle;
    CRCHashCheck = ConnectionCheck = SSLcheck = DownloadCheck = ResumeCheck = false;
    TrueDownloadCheck = KakuchoshiCheck = KakuchoshiHogo = ModifiedDateCheck = false;
    CustomHeaderCheck = HTTP11Check = HTTP11ZeroResume = false;
    chunked_ = truncatePending_ = closedDuringTask_ = false;
    DirectorySave = RedirectKinsi = CommentCheck = SameFileName = 0;
    RedirectCount = AuthorizationCount = ProxyPort = 0;
    AuthorizationOption = -1;
    FileBufferSize = 65536;
    DownloadRestriction = ResumeFileSize = 0;
    total_ = -1;
    saved_ = 0;
    for (std::string* s : {&ScriptSelDLFolder, &SaveFilename, &UserAgent, &AuthorizationID,
                           &AuthorizationPass, &CRCHash, &FormSendText, &FileName, &OriginalURL,
                           &Referer, &Proxy, &firstURL_, &contentType_})
      s->clear();
    std::string().swap(FileBuffer);
    SetCookie.clear();
    Cookie.clear();
    ownerCookies_.clear();
    CustomHeader = {};
    CustomHeaderUse = {};
    CRLF = "\r\n";
    head_.Clear();
    decoder_.Clear();
  });
}

void DownloadSocket::MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                                      const std::string& proxyHost, int proxyPort,
                                      const std::string& referer) {
  OriginalURL = url;
  DownloadFolder = folder;
  Proxy = proxyHost;
  ProxyPort = proxyPort;
  Referer = referer;
  if (const int code = target_.Prepare(url, proxyHost, proxyPort)) return MP_Error(code, 0);
  SSLcheck = target_.secure;
  if (target_.url.hasUserInfo) {
    AuthorizationID = target_.url.User();
    AuthorizationPass = target_.url.Password();
    AuthorizationOption = 1;
  }
  if (firstURL_.empty()) {
    firstURL_ = url;
    ownerCookies_ = SetCookie;
  }
  // A resume asks again for the file already chosen.
  if (!ResumeCheck)
    FileName = !SaveFilename.empty() ? http::SafePathComponent(SaveFilename)
                                     : transfer::NameFromPath(target_.url.path);
  if (FileName.empty()) return MP_Error(4, 0);
  if (folder.IsNil() || !folder.Directory() || !folder.IsWriteable()) return MP_Error(3, 0);
  ++request_;
  phase_ = Phase::Head;
  head_.Clear();
  decoder_.Clear();
  Address = target_.connectHost;
  Port = target_.connectPort;
  Secure = SSLcheck;
  // https through a proxy: TLS with the origin inside a CONNECT tunnel, never with the proxy
  // itself, nor in clear.
  const bool tunnel = SSLcheck && target_.viaProxy;
  TunnelHost = tunnel ? target_.url.host : std::string();
  TunnelPort = tunnel ? target_.url.EffectivePort() : 0;
  SocketTimeOutTimer.Arm(TimeOut);
  Connect();
}

void DownloadSocket::Event_Connected() {
  ConnectionCheck = true;
  MP_GET(AuthorizationCount >= 1);
  pf::TCPSocket::Event_Connected();
}

void DownloadSocket::MP_GET(bool withAuthorization) {
  transfer::HttpRequest r;
  r.method = FormSendText.empty() ? "GET" : "POST";
  // Inside a tunnel the origin is asked directly: origin form, not the proxy's absolute URI.
  r.target = URIed::MG_URLEncode(TunnelHost.empty() ? target_.target : target_.url.path);
  r.http11 = HTTP11Check || ResumeCheck;
  if (ResumeCheck)
    r.rangeFrom = static_cast<int64_t>(ResumeFileSize);
  else if (HTTP11Check && HTTP11ZeroResume)
    r.rangeFrom = 0;
  r.host = target_.hostLine;
  transfer::AddHeaderSlots(r, UserAgent, Referer, CustomHeaderCheck, CustomHeaderUse, CustomHeader);
  r.cookie = transfer::CookieValue(SetCookie, false);
  const bool sendAuth =
      !AuthorizationPass.empty() &&
      (AuthorizationOption == 1 || (AuthorizationOption == 0 && withAuthorization));
  if (sendAuth) r.authorization = transfer::BasicAuthorization(AuthorizationID, AuthorizationPass);
  r.body = FormSendText;
  Write(r.Build());
}

void DownloadSocket::Event_DataAvailable() {
  SocketTimeOutTimer.Arm(TimeOut);
  const auto token = alive_;
  const auto request = request_;
  std::string_view data = Peek();
  if (phase_ == Phase::Head) {
    switch (head_.Feed(data)) {
      case transfer::ResponseHead::State::Incomplete:
        return Skip(data.size());
      case transfer::ResponseHead::State::NotHttp:
      case transfer::ResponseHead::State::TooLarge:
        return MP_Error(5, 0);
      case transfer::ResponseHead::State::Complete:
        break;
    }
    Skip(head_.Consumed());
    OnHead();
    if (!Current(token, request) || (phase_ != Phase::Task && phase_ != Phase::Body)) return;
    data = Peek();
  }
  // The body waits in the socket until the folder task has opened the file: the socket stops
  // reading at its bound and TCP holds the server back, so a slow task costs no memory.
  if (phase_ == Phase::Task) return;
  if (phase_ != Phase::Body) return Purge();
  const std::size_t n = data.size();
  if (OnBody(data) && Current(token, request)) Skip(n);
}

void DownloadSocket::OnHead() {
  const int status = head_.Status();
  if (status >= 300 && status <= 309) return MP_Header30X();
  if (status == 401) return MP_Header401();
  if (status == 200 || status == 206) return MP_Header200(status);
  switch (status) {
    case 400:
      return MP_Error(7, status);
    case 403:
      return MP_Error(8, status);
    case 404:
      return MP_Error(9, status);
    case 416:
      return MP_Error(6, status);
    default:
      return MP_Error(5, status);
  }
}

void DownloadSocket::MP_Header30X() {
  if (RedirectKinsi >= 1) return MP_Error(13, 0);
  if (RedirectCount >= 6) return MP_Error(16, 0);
  const std::string target = transfer::RedirectTarget(head_, OriginalURL);
  if (target.empty()) return MP_Error(2, 0);
  transfer::RememberCookies(head_, OriginalURL, Cookie);
  ++RedirectCount;
  Close();
  // Nothing else can be handed an ftp target from here.
  if (!pf::StartsWithText(target, "http://") && !pf::StartsWithText(target, "https://"))
    return MP_Error(2, 0);
  if (!http::SameOrigin(OriginalURL, target)) {
    AuthorizationID.clear();
    AuthorizationPass.clear();
  }
  SetCookie = transfer::CookiesAfterRedirect(target, firstURL_, ownerCookies_, Cookie);
  FormSendText.clear();
  MP_DownloadStart(target, DownloadFolder, Proxy, ProxyPort, "");
}

void DownloadSocket::MP_Header401() {
  ++AuthorizationCount;
  if (AuthorizationPass.empty() || AuthorizationCount >= 2) return MP_Error(14, 0);
  Close();
  MP_DownloadStart(OriginalURL, DownloadFolder, Proxy, ProxyPort, Referer);
}

void DownloadSocket::MP_Header200(int status) {
  transfer::RememberCookies(head_, OriginalURL, Cookie);
  if (SaveFilename.empty() && !ResumeCheck) {
    if (const auto cd = head_.Header("Content-Disposition")) {
      std::string name = transfer::NameFromContentDisposition(*cd);
      if (!name.empty()) FileName = std::move(name);
    }
  }
  contentType_ = head_.Header("Content-Type").value_or("");
  if (auto date = transfer::MP_GMT(head_.Text())) ModifiedDate = std::move(date);
  chunked_ = head_.Chunked();
  const int64_t length = chunked_ ? -1 : head_.ContentLength();
  if (status == 206 && length < 0 && !chunked_) return MP_Error(0, 0);
  // Writing another range than the one asked for (the file's start when none was) would
  // corrupt the file.
  if (status == 206 && (ResumeCheck || head_.RangeStart() >= 0) &&
      head_.RangeStart() != (ResumeCheck ? static_cast<int64_t>(ResumeFileSize) : 0))
    return MP_Error(5, status);
  if (chunked_)
    total_ = -1;
  else if (status == 206 && head_.RangeTotal() >= 0)
    total_ = static_cast<double>(head_.RangeTotal());
  else if (status == 206 && ResumeCheck)
    total_ = ResumeFileSize + static_cast<double>(length);
  else
    total_ = static_cast<double>(length);
  if (DownloadRestriction > 0 && total_ >= 0 && total_ <= DownloadRestriction)
    return MP_Error(12, 0);
  if (ResumeCheck && status == 200) ResumeFileSize = 0;  // the Range was ignored: start over
  TrueDownloadCheck = true;
  phase_ = Phase::Task;
  SocketTimeOutTimer.Stop();  // the wait for the folder task is ours, not the server's
  MP_DirectoryCreate(ResumeCheck ? reachedFolder_ : DownloadFolder, OriginalURL);
}

void DownloadSocket::MP_DirectoryCreate(const pf::FolderItem& folder, const std::string& url) {
  auto task = std::make_shared<DirectoryCreateThread>();
  task->f = folder;
  task->inURL = url;
  task->myDirectory = DirectorySave;
  task->ScriptSelDLFolder = ScriptSelDLFolder;
  task->CRLF = CRLF;
  task->myDownloadSocket = this;
  task->socketAlive = alive_;
  DownloadDirectoryThread = task;
  task->Start();
}

std::string DownloadSocket::FreeNumberedName(const pf::FolderItem& folder) const {
  const std::size_t dot = FileName.rfind('.');
  const std::string base = dot == std::string::npos ? FileName : FileName.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : FileName.substr(dot);
  for (int n = 1; n < 10000; ++n) {
    const std::string name = http::SafePathComponent(base + std::to_string(n) + ext);
    const pf::FolderItem c = folder.Child(name);
    if (!c.IsNil() && !c.Exists()) return name;
  }
  return {};  // every number taken: nothing may be overwritten
}

void DownloadSocket::MP_DownloadStart2(const pf::FolderItem& folder) {
  pf::CatchAtEnd("DownloadSocket", "MP_DownloadStart2", [&] {
    if (phase_ != Phase::Task) return;
    if (folder.IsNil()) return MP_Error(3, 0);
    reachedFolder_ = folder;
    DownloadItem = folder.Child(FileName);
    if (DownloadItem.IsNil() || DownloadItem.Directory()) return MP_Error(4, 0);
    const int64_t existing = DownloadItem.Exists() ? DownloadItem.Length() : -1;
    double resumeFrom = 0;
    if (ResumeCheck) {
      if (ResumeFileSize > 0) {
        int error = 0;
        stream_ = pf::BinaryStream::Open(DownloadItem, true, &error);
        if (!stream_) return MP_Error(4, 0);
        stream_->SetPosition(static_cast<int64_t>(ResumeFileSize));
        saved_ = static_cast<int64_t>(ResumeFileSize);
        resumeFrom = ResumeFileSize;
      } else {
        truncatePending_ = true;  // answered with 200: rewritten from byte 0
      }
    } else if (existing > 0) {
      switch (SameFileName) {
        case 0: {
          // Ask again for the rest only; the bytes already here are kept.
          ResumeCheck = true;
          ResumeFileSize = static_cast<double>(existing);
          std::string().swap(FileBuffer);
          Close();
          phase_ = Phase::Head;
          return MP_DownloadStart(OriginalURL, DownloadFolder, Proxy, ProxyPort, Referer);
        }
        case 1:
          return MP_Error(6, 0);
        case 3: {
          std::string free = FreeNumberedName(folder);
          if (free.empty()) return MP_Error(6, 0);
          FileName = std::move(free);
          DownloadItem = folder.Child(FileName);
          if (DownloadItem.IsNil()) return MP_Error(4, 0);
          break;
        }
        default:
          truncatePending_ = true;  // overwritten once new data is ready
          break;
      }
    }
    if (!stream_ && !truncatePending_) {
      int error = 0;
      stream_ = pf::BinaryStream::Create(DownloadItem, false, &error);
      if (!stream_) return MP_Error(4, 0);
    }
    DownloadCheck = true;
    phase_ = Phase::Body;
    lastProgress_ = std::chrono::steady_clock::now();
    const auto token = alive_;
    const auto request = request_;
    if (I_DownloadStart) I_DownloadStart(*this, total_, resumeFrom, FileName);
    if (!Current(token, request)) return;
    FileBuffer.reserve(static_cast<std::size_t>(FileBufferSize));
    SocketTimeOutTimer.Arm(TimeOut);
    const std::string_view waiting = Peek();
    const std::size_t n = waiting.size();
    if (n > 0 && !OnBody(waiting)) return;
    if (!Current(token, request)) return;
    Skip(n);
    if (phase_ != Phase::Body) return;
    if (closedDuringTask_) return ClosedByPeer();
    if (total_ == 0) Finish();
  });
}

bool DownloadSocket::OnBody(std::string_view data) {
  const auto token = alive_;
  const auto request = request_;
  if (chunked_) {
    bool ok = true;
    decoder_.Feed(data, [&](std::string_view d) {
      if (ok) ok = MP_FileSave(d) && Current(token, request);
    });
    if (!ok) return false;
    if (decoder_.Failed()) {
      MP_Error(5, 0);
      return false;
    }
    if (decoder_.Done()) {
      Finish();
      return false;
    }
    return true;
  }
  if (total_ >= 0) {
    const int64_t want =
        static_cast<int64_t>(total_) - saved_ - static_cast<int64_t>(FileBuffer.size());
    if (want < static_cast<int64_t>(data.size())) data = data.substr(0, want < 0 ? 0 : want);
  }
  if (!MP_FileSave(data) || !Current(token, request)) return false;
  if (total_ >= 0 && saved_ + static_cast<int64_t>(FileBuffer.size()) >= total_) {
    Finish();
    return false;
  }
  return true;
}

bool DownloadSocket::MP_FileSave(std::string_view data) {
  const std::size_t block = static_cast<std::size_t>(FileBufferSize < 1 ? 1 : FileBufferSize);
  // A block as large as the buffer goes to the file straight from the socket's buffer.
  if (FileBuffer.empty() && data.size() >= block) return WriteBlock(data);
  FileBuffer.append(data);
  if (FileBuffer.size() < block) return true;
  return FlushBuffer();
}

bool DownloadSocket::FlushBuffer() {
  if (FileBuffer.empty()) return true;
  const bool ok = WriteBlock(FileBuffer);
  if (ok) FileBuffer.clear();
  return ok;
}

bool DownloadSocket::OpenLazily() {
  if (stream_) return true;
  int error = 0;
  stream_ = pf::BinaryStream::Create(DownloadItem, false, &error);
  truncatePending_ = false;
  return stream_ != nullptr;
}

bool DownloadSocket::WriteBlock(std::string_view data) {
  if (!OpenLazily() || !stream_->Write(data)) {
    MP_Error(4, 0);
    return false;
  }
  saved_ += static_cast<int64_t>(data.size());
  Progress(false);
  return true;
}

void DownloadSocket::Progress(bool last) {
  const auto now = std::chrono::steady_clock::now();
  if (!last && now - lastProgress_ < kProgressInterval) return;
  lastProgress_ = now;
  if (I_FileSize) I_FileSize(*this, total_, static_cast<double>(saved_));
}

void DownloadSocket::Finish() {
  const auto token = alive_;
  const auto request = request_;
  if (!FlushBuffer() || !Current(token, request)) return;
  if (!OpenLazily()) return MP_Error(4, 0);
  Progress(true);
  if (!Current(token, request)) return;
  phase_ = Phase::Finishing;
  Close();
  SocketTimeOutTimer.Stop();
  if (!stream_->Close()) return MP_Error(4, 0);
  stream_.reset();
  if (CRCHash.empty()) return Complete(false, true);
  CRCHashCheck = true;
  CRCHashFileCheck = std::make_shared<transfer::FileCheck>();
  CRCHashFileCheck->p_DownloadSocket = this;
  const auto check = CRCHashFileCheck;  // the answer may come inside MP_CheckStart
  check->MP_CheckStart(DownloadItem, CRCHash);
}

void DownloadSocket::MP_Final(transfer::HashAnswer answer) {
  pf::CatchAtEnd("DownloadSocket", "MP_Finalize", [&] {
    if (!CRCHashFileCheck || phase_ != Phase::Finishing) return;  // reset meanwhile
    if (answer == transfer::HashAnswer::Mismatch) {
      DownloadItem.Delete();
      return MP_Error(15, 0);
    }
    Complete(answer == transfer::HashAnswer::Match, true);
  });
}

void DownloadSocket::Complete(bool verified, bool finishFile) {
  if (CRCHashFileCheck) CRCHashFileCheck->MP_Initialize();
  const auto token = alive_;
  const auto request = request_;
  if (DownloadComplete) DownloadComplete(*this, static_cast<double>(saved_), verified);
  if (!Current(token, request)) return;
  if (finishFile) {
    if (CommentCheck == 1) DownloadItem.SetComment(http::RemoveUserInfo(OriginalURL));
    if (KakuchoshiCheck) Kakuchoshi::MG_KakuchoshiFile(DownloadItem, contentType_, KakuchoshiHogo);
    if (ModifiedDateCheck && ModifiedDate) {
      DownloadItem.SetCreationDate(*ModifiedDate);
      DownloadItem.SetModificationDate(*ModifiedDate);
    }
  }
  MP_Initialize();
  pf::TCPSocket::Event_Error();
}

void DownloadSocket::KeepPartial() {
  // What has arrived stays in the file, for a later resume.
  if (stream_ && !FileBuffer.empty()) stream_->Write(FileBuffer);
  FileBuffer.clear();
  if (stream_) stream_->Close();
}

void DownloadSocket::ClosedByPeer() {
  if (phase_ == Phase::Body && total_ < 0 && !chunked_) {
    // The close ends a body of unknown size.
    const auto token = alive_;
    const auto request = request_;
    if (!FlushBuffer() || !Current(token, request)) return;
    if (!OpenLazily()) return MP_Error(4, 0);
    Progress(true);
    if (!Current(token, request)) return;
    phase_ = Phase::Finishing;
    stream_->Close();
    stream_.reset();
    return Complete(false, true);
  }
  MP_Initialize();
  pf::TCPSocket::Event_Error();
}

void DownloadSocket::Event_Error() {
  const int code = LastErrorCode();
  if (phase_ == Phase::Finishing || phase_ == Phase::Idle) return;
  if (code == pf::kSocketLostConnection) {
    if (phase_ == Phase::Task) {
      closedDuringTask_ = true;  // the file step ends the transfer
      return;
    }
    return ClosedByPeer();
  }
  if (phase_ == Phase::Body && total_ < 0 && !chunked_ && saved_ + FileBuffer.size() > 0) {
    const auto token = alive_;
    const auto request = request_;
    if (!FlushBuffer() || !Current(token, request)) return;
    if (DownloadComplete) DownloadComplete(*this, static_cast<double>(saved_), false);
    if (!Current(token, request)) return;
  }
  MP_Error(17, 0);
}

void DownloadSocket::MP_Error(int code, int status) {
  const std::string name = FileName;
  const std::string url = http::RemoveUserInfo(OriginalURL);
  MP_Initialize();
  if (DownloadError) DownloadError(*this, code, name, url, transfer::ReasonText(status));
}
