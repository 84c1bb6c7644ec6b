#include "transfer/SpeedDownloadSocket.h"

#include <unistd.h>

#include <algorithm>

#include "http/HeaderField.h"
#include "http/SafeName.h"
#include "http/URIed.h"
#include "http/Url.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/text/Bytes.h"
#include "prefs/Pref.h"
#include "transfer/HttpRequest.h"
#include "transfer/ReasonText.h"
#include "transfer/RedirectCookies.h"
#include "transfer/SpeedDirectoryCreateThread.h"

namespace {}  // namespace

SpeedDownloadSocket::SpeedDownloadSocket() {
  TimeOutTimer.p_Socket = this;
}

SpeedDownloadSocket::~SpeedDownloadSocket() {
  *alive_ = false;
}

int64_t SpeedDownloadSocket::ExpectedLength() const {
  if (ID == 0) return SegmentSize + 1;
  if (FinalSegmentCheck) return SegmentSize + 3;
  return SegmentSize;
}

void SpeedDownloadSocket::MP_Initialize() {
  pf::CatchAtEnd("SpeedDownloadSocket", "MP_Initialize", [&] {
    Close();
    TimeOutTimer.Stop();
    ++request_;
    pending_.Renew();
    if (DownloadStream) {
      // Bytes received in order are good segment data: keep them for the resume.
      MP_LastFileSave();
      DownloadStream->Close();
      DownloadStream.reset();
    }
    DownloadItem = {};
    DownloadFolder = {};
    DownloadDirectoryThread.reset();  // a running task runs on and finds itself late
    SetCookie.clear();
    Cookie.clear();
    ownerCookies_.clear();
    DownloadCheck = ResumeCheck = ConnectionCheck = FinalSegmentCheck = ProxyCheck = false;
    TrueDownloadCheck = HTTP11Check = HTTP11ZeroResume = SSLcheck = ChunkCheck = false;
    Secure = false;
    Proxy.clear();
    OriginalURL_.clear();
    firstURL_.clear();
    TrueFileName.clear();
    FileName.clear();
    Referer.clear();
    ScriptSelDLFolder.clear();
    UserAgent.clear();
    AuthorizationID.clear();
    AuthorizationPass.clear();
    FileBuffer.clear();
    SaveFileName.clear();
    AuthorizationCount = ProxyPort = RedirectKinsi = RedirectCount = DirectorySave = 0;
    AuthorizationOption = CommentCheck = SameFileName = 0;
    SegmentSize = TotalFileSize = ResumeFileSize = TotalSaveSize = fileLength_ = 0;
    requestedFirst_ = 0;
    FileBufferSize = 65536;
    CustomHeaderCheck = false;
    CustomHeader = {};
    CustomHeaderUse = {};
    head_.Clear();
    decoder_.Clear();
  });
}

void SpeedDownloadSocket::MP_Error(int code, int status) {
  // The password in the URL is for the request only, never for a report.
  const std::string url = http::RemoveUserInfo(OriginalURL_);
  const std::string name = FileName;
  MP_Initialize();
  if (DownloadError) DownloadError(*this, code, name, url, transfer::ReasonText(status));
}

void SpeedDownloadSocket::FailLater(int code) {
  // The start returns first: a handler that starts the segment again from inside its error
  // report must not recurse through this call.
  const uint64_t request = request_;
  pf::Post(
      pending_,
      [this, code, request] {
        if (request == request_) MP_Error(code, 0);
      },
      "SpeedDownloadSocket");
}

void SpeedDownloadSocket::MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                                           const std::string& proxyHost, int proxyPort,
                                           const std::string& referer,
                                           const std::string& fileName) {
  ++request_;
  Close();
  OriginalURL_ = url;
  Proxy = proxyHost;
  ProxyPort = proxyPort;
  Referer = referer;
  if (pf::StartsWithText(url, "http://")) SSLcheck = false;
  if (pf::StartsWithText(url, "https://")) SSLcheck = true;
  if (const int code = target_.Prepare(url, proxyHost, proxyPort)) return FailLater(code);
  SSLcheck = target_.secure;
  ProxyCheck = target_.viaProxy;
  if (target_.url.hasUserInfo && !target_.url.userInfo.empty()) {
    AuthorizationID = target_.url.User();
    AuthorizationPass = target_.url.Password();
    AuthorizationOption = 1;
  }
  FileName = fileName;
  if (http::SafePathComponent(FileName) != FileName || FileName.empty()) return FailLater(4);
  if (!TrueDownloadCheck) {
    DownloadFolder = folder;
    if (DownloadFolder.IsNil() || !DownloadFolder.Directory() || !DownloadFolder.IsWriteable())
      return FailLater(3);
  }
  if (firstURL_.empty()) {
    firstURL_ = url;
    ownerCookies_ = SetCookie;
  }
  Connect();
}

void SpeedDownloadSocket::Connect() {
  head_.Clear();
  decoder_.Clear();
  ChunkCheck = false;
  Address = target_.connectHost;
  Port = target_.connectPort;
  Secure = SSLcheck;
  // https through a proxy: TLS with the origin inside a CONNECT tunnel, never with the proxy
  // itself, nor in clear.
  const bool tunnel = SSLcheck && ProxyCheck;
  TunnelHost = tunnel ? target_.url.host : std::string();
  TunnelPort = tunnel ? target_.url.EffectivePort() : 0;
  TimeOutTimer.Arm(TimeOut);
  pf::TCPSocket::Connect();
}

void SpeedDownloadSocket::MP_DownloadStart2(const pf::FolderItem& folder) {
  if (folder.IsNil() || DownloadFolder.IsNil()) return MP_Error(3, 0);
  const std::string name =
      http::SafePathComponent(!SaveFileName.empty() ? SaveFileName : TrueFileName);
  if (name.empty()) return MP_Error(4, 0);
  const pf::FolderItem segmentFolder = DownloadFolder.Child("~" + name);
  if (!segmentFolder.Exists()) segmentFolder.CreateAsFolder();
  if (!segmentFolder.Directory()) return MP_Error(4, 0);
  DownloadItem = segmentFolder.Child(FileName);
  ResumeCheck = MP_FileCheck();
  ++request_;
  Connect();
}

bool SpeedDownloadSocket::MP_FileCheck() {
  // The same-name policy is for the final file; a segment file of this name is always this
  // download's own earlier bytes.
  ResumeFileSize = 0;
  if (DownloadItem.IsNil() || !DownloadItem.Exists()) return false;
  int64_t length = DownloadItem.Length();
  if (length > ExpectedLength()) {
    // Bytes past the range would only make the join check fail.
    if (::truncate(DownloadItem.NativePath().c_str(), ExpectedLength()) == 0)
      length = ExpectedLength();
  }
  ResumeFileSize = length;
  return length > 0;
}

void SpeedDownloadSocket::Event_Connected() {
  ConnectionCheck = true;
  const Token t = Take();
  MP_GET(AuthorizationCount >= 1);
  // Also after a completion report, which reset the socket: the window expects Connected.
  if (!*t.alive) return;
  if (Connected) Connected(*this);
}

void SpeedDownloadSocket::MP_GET(bool sendAuth) {
  if (ResumeCheck && TrueDownloadCheck && ResumeFileSize >= ExpectedLength()) {
    // The file already holds the whole range: report it complete without asking.
    const Token t = Take();
    const pf::FolderItem folder = DownloadFolder;
    if (I_DownloadStart) I_DownloadStart(*this, TotalFileSize, 0, FileName, folder);
    if (!Current(t)) return;
    TotalFileSize = SegmentSize;
    if (I_FileSize) I_FileSize(*this, SegmentSize, SegmentSize);
    if (!Current(t)) return;
    if (DownloadComplete) DownloadComplete(*this, SegmentSize);
    if (!Current(t)) return;
    MP_Initialize();
    if (Error) Error(*this);
    return;
  }
  const int64_t start = StartFileSize;
  const int64_t last = start + SegmentSize - 1;
  int64_t first = ID == 0 ? 0 : start;
  if (ResumeCheck) first += ResumeFileSize;
  requestedFirst_ = first;
  std::string range = "bytes=" + std::to_string(first) + "-";
  if (ID == 0 || !FinalSegmentCheck) range += std::to_string(last);

  transfer::HttpRequest fields;
  transfer::AddHeaderSlots(fields, UserAgent, Referer, CustomHeaderCheck, CustomHeaderUse,
                           CustomHeader);
  auto line = [](std::string& out, std::string_view name, std::string_view value) {
    out += name;
    out += http::StripLineBreaks(value);
    out += "\r\n";
  };
  std::string text;
  text.reserve(512);
  // Inside a tunnel the origin is asked directly: origin form, not the proxy's absolute URI.
  const std::string& requestTarget = TunnelHost.empty() ? target_.target : target_.url.path;
  line(text, "GET ", URIed::MG_URLEncode(requestTarget) + " HTTP/1.1");
  line(text, "Range: ", range);
  line(text, "Host: ", target_.hostLine);
  if (!fields.userAgent.empty()) line(text, "User-Agent: ", fields.userAgent);
  for (const std::string& l : fields.lines) line(text, "", l);
  if (!fields.referer.empty()) line(text, "Referer: ", fields.referer);
  if (!SetCookie.empty()) line(text, "Cookie: ", transfer::CookieValue(SetCookie, true));
  if (!AuthorizationPass.empty() &&
      (AuthorizationOption == 1 || (AuthorizationOption == 0 && sendAuth))) {
    line(text, "Authorization: ", transfer::BasicAuthorization(AuthorizationID, AuthorizationPass));
  }
  text += "\r\n";
  Write(text);
}

void SpeedDownloadSocket::Event_DataAvailable() {
  pf::CatchAtEnd("SpeedDownloadSocket", "Event_DataAvailable", [&] {
    if (!DownloadCheck) return OnHead();
    TimeOutTimer.Arm(TimeOut);
    const std::string_view data = Peek();
    const std::size_t n = data.size();
    if (ChunkCheck) {
      std::string decoded;
      decoder_.Feed(data, [&](std::string_view d) { decoded.append(d); });
      Skip(n);
      if (decoder_.Failed()) return MP_Error(5, 0);
      return MP_FileSave(decoded);
    }
    // The buffer takes the bytes straight from the socket's buffer.
    const std::string chunk(data);
    Skip(n);
    MP_FileSave(chunk);
  });
}

void SpeedDownloadSocket::OnHead() {
  const std::string_view data = Peek();
  const std::size_t n = data.size();
  const auto state = head_.Feed(data);
  if (state == transfer::ResponseHead::State::Incomplete) {
    Skip(n);
    return;
  }
  if (state != transfer::ResponseHead::State::Complete) return MP_Error(5, 0);
  const std::string body(data.substr(head_.Consumed()));
  Skip(n);
  const int status = head_.Status();
  if (status >= 300 && status <= 309) return MP_Header30X();
  switch (status) {
    case 200:
      return MP_Header200(body);
    case 206:
      return MP_Header206(body);
    case 401:
      return MP_Header401();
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

void SpeedDownloadSocket::MP_Header206(std::string_view body) {
  // A 206 body is the file's own bytes, whatever they look like: no meta refresh here.
  const int64_t length = head_.ContentLength();
  if (length < 0) return MP_Error(0, 0);
  // Bytes from anywhere but the requested start would land at the wrong place in the file.
  if (head_.RangeStart() != requestedFirst_) return MP_Error(5, 206);
  TotalFileSize = length;
  if (!TrueDownloadCheck) {
    TrueDownloadCheck = true;
    Close();
    if (DirectorySave < 1) return MP_DownloadStart2(DownloadFolder);
    return MP_DirectoryCreate(DownloadFolder, OriginalURL_);
  }
  OpenAndWrite(body, ResumeCheck, static_cast<double>(TotalFileSize));
}

void SpeedDownloadSocket::MP_Header200(std::string_view body) {
  TimeOutTimer.Arm(TimeOut);
  // A server that ignores the Range sends the file from byte 0: only a fresh segment 0 can
  // use that; any other segment would write the wrong bytes.
  if (requestedFirst_ != 0) return MP_Error(5, 200);
  const int64_t length = head_.ContentLength();
  ChunkCheck = head_.Chunked();
  if (!TrueDownloadCheck) {
    if (length < 0 && !ChunkCheck) return MP_Error(4, 0);
    TotalFileSize = length;
    TrueDownloadCheck = true;
    Close();
    if (DirectorySave < 1) return MP_DownloadStart2(DownloadFolder);
    return MP_DirectoryCreate(DownloadFolder, OriginalURL_);
  }
  TotalFileSize = length;
  if (ChunkCheck) {
    std::string decoded;
    decoder_.Feed(body, [&](std::string_view d) { decoded.append(d); });
    if (decoder_.Failed()) return MP_Error(5, 0);
    return OpenAndWrite(decoded, false, static_cast<double>(TotalFileSize));
  }
  OpenAndWrite(body, false, static_cast<double>(TotalFileSize));
}

void SpeedDownloadSocket::OpenAndWrite(std::string_view body, bool append, double total) {
  if (DownloadItem.IsNil()) return MP_Error(4, 0);
  int error = 0;
  if (append && DownloadItem.Exists()) {
    DownloadStream = pf::BinaryStream::Open(DownloadItem, true, &error);
  } else {
    // Not resuming: nothing of an earlier file may stay in front of or behind the new bytes.
    DownloadStream = pf::BinaryStream::Create(DownloadItem, false, &error);
    ResumeFileSize = 0;
  }
  if (!DownloadStream) return MP_Error(4, 0);
  fileLength_ = DownloadStream->Length();
  DownloadStream->SetPosition(fileLength_);
  DownloadCheck = true;
  const Token t = Take();
  if (I_DownloadStart)
    I_DownloadStart(*this, total, static_cast<double>(ResumeFileSize), FileName, DownloadFolder);
  if (!Current(t)) return;
  MP_FileSave(body);
  if (!Current(t)) return;
  if (CommentCheck == 1) DownloadItem.SetComment(http::RemoveUserInfo(OriginalURL_));
}

void SpeedDownloadSocket::MP_FileSave(std::string_view data) {
  if (!DownloadStream) return MP_Error(4, 0);
  // Never past the range: an overlong file fails the join check.
  const int64_t room = ExpectedLength() - fileLength_ - static_cast<int64_t>(FileBuffer.size());
  if (room < static_cast<int64_t>(data.size())) data = data.substr(0, std::max<int64_t>(room, 0));
  FileBuffer.append(data);
  TotalSaveSize = fileLength_ + static_cast<int64_t>(FileBuffer.size());
  const Token t = Take();
  if (I_FileSize) I_FileSize(*this, static_cast<double>(TotalFileSize), TotalSaveSize);
  if (!Current(t)) return;
  if (static_cast<double>(FileBuffer.size()) >= FileBufferSize) {
    if (!DownloadStream->Write(FileBuffer)) return MP_Error(4, 0);
    fileLength_ += static_cast<int64_t>(FileBuffer.size());
    FileBuffer.clear();
  }
  if (TotalSaveSize >= ExpectedLength()) Complete();
}

void SpeedDownloadSocket::MP_LastFileSave() {
  if (!DownloadStream || FileBuffer.empty()) return;
  if (DownloadStream->Write(FileBuffer)) fileLength_ += static_cast<int64_t>(FileBuffer.size());
  FileBuffer.clear();
  DownloadStream->Flush();
}

void SpeedDownloadSocket::Complete() {
  MP_LastFileSave();
  if (DownloadStream) DownloadStream->Close();
  const Token t = Take();
  if (DownloadComplete) DownloadComplete(*this, static_cast<double>(TotalSaveSize));
  if (!Current(t)) return;
  if (CommentCheck == 1) DownloadItem.SetComment(http::RemoveUserInfo(OriginalURL_));
  MP_Initialize();
  if (Error) Error(*this);
}

void SpeedDownloadSocket::Event_Error() {
  const int code = LastErrorCode();
  const Token t = Take();
  if (DownloadCheck && DownloadStream) {
    MP_LastFileSave();
    if (fileLength_ >= ExpectedLength()) {
      if (DownloadComplete) DownloadComplete(*this, static_cast<double>(fileLength_));
      if (!Current(t)) return;
    }
  }
  if (code == pf::kSocketLostConnection) {
    TimeOutTimer.Stop();
    if (Error) Error(*this);
    return;
  }
  MP_Error(17, 0);
}

void SpeedDownloadSocket::MP_Header401() {
  ++AuthorizationCount;
  if (AuthorizationPass.empty() || AuthorizationCount >= 2) return MP_Error(14, 0);
  Close();
  MP_DownloadStart(OriginalURL_, DownloadFolder, Proxy, ProxyPort, Referer, FileName);
}

void SpeedDownloadSocket::MP_Header30X() {
  if (RedirectKinsi >= 1) return MP_Error(13, 0);
  if (RedirectCount >= 6) return MP_Error(16, 0);
  const std::string target = transfer::RedirectTarget(head_, OriginalURL_);
  if (target.empty()) return MP_Error(2, 0);
  transfer::RememberCookies(head_, OriginalURL_, Cookie);
  ++RedirectCount;
  Close();
  // Credentials and the item's cookies belong to the origin they were given for.
  if (!http::SameOrigin(OriginalURL_, target)) {
    AuthorizationID.clear();
    AuthorizationPass.clear();
  }
  SetCookie = transfer::CookiesAfterRedirect(target, firstURL_, ownerCookies_, Cookie);
  MP_DownloadStart(target, DownloadFolder, Proxy, ProxyPort, "", FileName);
}

void SpeedDownloadSocket::MP_DirectoryCreate(const pf::FolderItem& folder, const std::string& url) {
  auto task = std::make_shared<SpeedDirectoryCreateThread>();
  task->f = folder;
  task->inURL = url;
  task->myDownloadSocket = this;
  task->socketAlive = alive_;
  task->myDirectory = DirectorySave;
  task->ScriptSelDLFolder = ScriptSelDLFolder;
  DownloadDirectoryThread = task;
  task->Start();
}
