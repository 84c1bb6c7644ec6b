#include "transfer/SpeedDownloadSocket.h"

#include <unistd.h>
#include <cerrno>

#include <algorithm>

#include "http/SafeName.h"
#include "http/Url.h"
#include "platform/core/CatchAtEnd.h"
#include "transfer/SegmentFolder.h"
#include "transfer/SpeedDirectoryCreateThread.h"

using Code = transfer::DownloadErrorCode;

SpeedDownloadSocket::SpeedDownloadSocket() : HttpExchange("SpeedDownloadSocket", TimeOutTimer) {}

int64_t SpeedDownloadSocket::ExpectedLength() const {
  if (ID == 0) return SegmentSize + 1;
  if (FinalSegmentCheck) return SegmentSize + 3;
  return SegmentSize;
}

void SpeedDownloadSocket::MP_Initialize() {
  pf::CatchAtEnd("SpeedDownloadSocket", "MP_Initialize", [&] {
    ResetExchange();
    if (x_.stream) {
      // Bytes received in order are good segment data: keep them for the resume. A write
      // that fails leaves a shorter file, which the resume continues from its real length.
      (void)MP_LastFileSave();
      (void)x_.stream->Close();
    }
    x_ = {};
    DownloadFolder = {};
    DownloadDirectoryThread.reset();  // a running task runs on and finds itself late
    static_cast<SpeedDownloadSocketSettings&>(*this) = {};
  });
}

void SpeedDownloadSocket::MP_Error(Code code, int status) {
  const Told told = FailureTold(code, status, x_.fileError, x_.stream.get());
  Fail(code, told.reason, status, told.fileError);
}

void SpeedDownloadSocket::Fail(Code code, const std::string& reason, int status, int fileError) {
  // The password in the URL is for the request only, never for a report.
  const std::string url = http::RemoveUserInfo(x_.url);
  const std::string name = x_.fileName;
  MP_Initialize();
  failed_ = {transfer::ToInt(code), status, fileError};
  if (DownloadError) DownloadError(*this, transfer::ToInt(code), name, url, reason);
}

void SpeedDownloadSocket::MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                                           const std::string& proxyHost, int proxyPort,
                                           const std::string& referer,
                                           const std::string& fileName) {
  x_.url = url;
  x_.fileName = fileName;
  // What the last start's answer was of is no part of this start, which may fail before one.
  Answered = transfer::FileVersion::Judgement::Same;
  if (const auto code = Begin(url, proxyHost, proxyPort, referer)) return FailLater(*code);
  if (http::SafePathComponent(fileName) != fileName || fileName.empty())
    return FailLater(Code::NoFile);
  if (!x_.TrueDownloadCheck) {
    DownloadFolder = folder;
    if (DownloadFolder.IsNil() || !DownloadFolder.Directory()) return FailLater(Code::NoFolder);
    if (!DownloadFolder.IsWriteable()) {
      x_.fileError = EACCES;
      return FailLater(Code::NoFolder);
    }
  }
  Open();
}

void SpeedDownloadSocket::Restart(const std::string& url, const std::string& referer) {
  MP_DownloadStart(url, DownloadFolder, ProxyHost(), ProxyPort(), referer, x_.fileName);
}

void SpeedDownloadSocket::MP_DownloadStart2(const pf::FolderItem& folder) {
  if (folder.IsNil() || DownloadFolder.IsNil()) return MP_Error(Code::NoFolder, 0);
  const std::string name =
      http::SafePathComponent(!SaveFileName.empty() ? SaveFileName : TrueFileName);
  if (name.empty()) return MP_Error(Code::NoFile, 0);
  const pf::FolderItem segmentFolder = transfer::SegmentFolder(DownloadFolder, name);
  // Refuses a link too.
  if (segmentFolder.IsNil() || !segmentFolder.CreateAsFolder()) return MP_Error(Code::NoFile, 0);
  x_.item = segmentFolder.Child(x_.fileName);
  // Never written, resumed or cut through a link: a name here that is not a file of this
  // download's alone (a link, a file with a second name) is unlinked, and the segment starts
  // again.
  if (!x_.item.IsNil() && (x_.item.IsLink() || (x_.item.Exists() && !x_.item.Directory() &&
                                                pf::FileIdentity::At(x_.item).links != 1))) {
    if (!x_.item.Delete()) return MP_Error(Code::NoFile, 0);
  }
  x_.ResumeCheck = MP_FileCheck();
  if (CurrentPhase() == Phase::Held && !x_.ResumeCheck) return WriteHeld();
  // Bytes already on disk: the rest of the range is asked for anew.
  Open();
}

void SpeedDownloadSocket::WriteHeld() {
  const Token t = Take();
  ArmTimer();
  OpenAndWrite(false, static_cast<double>(x_.totalFileSize));
  if (!Current(t) || CurrentPhase() != Phase::Body) return;
  if (BodyLength() == 0) return BodyEnded();
  ReadBody();
  if (!Current(t) || CurrentPhase() != Phase::Body) return;
  // The connection ended while the folder was made: what came before the end is written,
  // then the end is taken as it would have been.
  if (x_.heldEnd != 0) EndedEarly(x_.heldEnd != pf::kSocketLostConnection);
}

bool SpeedDownloadSocket::MP_FileCheck() {
  // The same-name policy is for the final file; a segment file of this name is always this
  // download's own earlier bytes.
  x_.resumeFileSize = 0;
  if (x_.item.IsNil() || !x_.item.Exists()) return false;
  int64_t length = x_.item.Length();
  // The first segment's file may hold parts a join took in already: it is complete.
  if (length > ExpectedLength() && ID != 0) {
    // Bytes past the range would only make the join check fail.
    if (x_.item.Truncate(ExpectedLength())) length = ExpectedLength();
  }
  x_.resumeFileSize = length;
  return length > 0;
}

void SpeedDownloadSocket::Event_Connected() {
  ConnectionCheck = true;
  const Token t = Take();
  MP_GET();
  // Also after a completion report, which reset the socket: the window expects Connected.
  if (!t.life->alive) return;
  if (Connected) Connected(*this);
}

void SpeedDownloadSocket::MP_GET() {
  if (x_.ResumeCheck && x_.TrueDownloadCheck && x_.resumeFileSize >= ExpectedLength()) {
    // The file already holds the whole range: report it complete without asking.
    const Token t = Take();
    const pf::FolderItem folder = DownloadFolder;
    x_.written = pf::FileIdentity::At(x_.item);
    if (I_DownloadStart) I_DownloadStart(*this, x_.totalFileSize, 0, x_.fileName, folder);
    if (!Current(t)) return;
    x_.totalFileSize = SegmentSize;
    if (I_FileSize) I_FileSize(*this, SegmentSize, SegmentSize);
    if (!Current(t)) return;
    if (DownloadComplete) DownloadComplete(*this, SegmentSize);
    if (!Current(t)) return;
    MP_Initialize();
    if (Error) Error(*this);
    return;
  }
  HttpExchange::MP_GET();
}

void SpeedDownloadSocket::Describe(transfer::HttpRequest& r) {
  const int64_t start = StartFileSize;
  int64_t first = ID == 0 ? 0 : start;
  if (x_.ResumeCheck) first += x_.resumeFileSize;
  x_.requestedFirst = first;
  RangeAnswered = false;
  Answered = transfer::FileVersion::Judgement::Same;
  r.method = "GET";
  r.body.clear();
  r.http11 = true;
  r.connectionClose = false;
  r.rangeFrom = first;
  if (ID == 0 || !FinalSegmentCheck) r.rangeTo = start + SegmentSize - 1;
  r.cookie = transfer::CookieValue(SetCookie, true);
  // Every segment is of the version the probe saw, the first request and each retry.
  if (const std::string v = Version.IfRange(); !v.empty()) r.lines.push_back("If-Range: " + v);
}

void SpeedDownloadSocket::OnAnswer(int status) {
  // Bytes of another version than the other segments' would mix two files in one. A first
  // segment may take the front of a whole file of the same version.
  Answered = Version.Judge(Head(), true);
  if (Answered == transfer::FileVersion::Judgement::Other) return MP_Error(Code::BadAnswer, status);
  if (Answered == transfer::FileVersion::Judgement::Whole && x_.requestedFirst == 0)
    Answered = transfer::FileVersion::Judgement::Same;
  // A range of a coded body is not the file's bytes, and cannot be decoded on its own; a file
  // sent in its own coding is its bytes.
  if (!AcceptCoding(false, !SaveFileName.empty() ? SaveFileName : TrueFileName)) return;
  if (status == 206) return MP_Header206();
  MP_Header200();
}

void SpeedDownloadSocket::Checked() {
  x_.TrueDownloadCheck = true;
  // The answer is the range this segment writes: it waits in the socket while the folder is
  // made, so that the server sends none of it twice.
  x_.heldEnd = 0;
  SetPhase(Phase::Held);
  StopTimer();
  if (DirectorySave < 1) return MP_DownloadStart2(DownloadFolder);
  MP_DirectoryCreate(DownloadFolder, x_.url);
}

void SpeedDownloadSocket::MP_Header206() {
  // A 206 body is the file's own bytes, whatever they look like: no meta refresh here.
  const int64_t length = BodyLength();
  if (length < 0) return MP_Error(Code::NoContentLength, 0);
  // Bytes from anywhere but the requested start would land at the wrong place in the file.
  if (Head().RangeStart() != x_.requestedFirst) return MP_Error(Code::BadAnswer, 206);
  RangeAnswered = true;
  x_.totalFileSize = length;
  if (!x_.TrueDownloadCheck) return Checked();
  OpenAndWrite(x_.ResumeCheck, static_cast<double>(x_.totalFileSize));
}

void SpeedDownloadSocket::MP_Header200() {
  ArmTimer();
  // A server that ignores the Range sends the file from byte 0: only a fresh segment 0 can
  // use that; any other segment would write the wrong bytes.
  if (x_.requestedFirst != 0) return MP_Error(Code::BadAnswer, 200);
  const int64_t length = BodyLength();
  if (!x_.TrueDownloadCheck && length < 0 && !Chunked()) return MP_Error(Code::NoFile, 0);
  x_.totalFileSize = length;
  if (!x_.TrueDownloadCheck) return Checked();
  OpenAndWrite(false, static_cast<double>(x_.totalFileSize));
}

void SpeedDownloadSocket::OpenAndWrite(bool append, double total) {
  if (x_.item.IsNil()) return MP_Error(Code::NoFile, 0);
  int error = 0;
  if (append && x_.item.Exists()) {
    x_.stream = pf::BinaryStream::Open(x_.item, true, &error);
  } else {
    // Not resuming: nothing of an earlier file may stay in front of or behind the new bytes.
    // A new file, never the old one emptied: that may have another name outside the folder.
    if (x_.item.Exists() && !x_.item.Delete()) return MP_Error(Code::NoFile, 0);
    x_.stream = pf::BinaryStream::CreateNew(x_.item, false, &error);
    x_.resumeFileSize = 0;
  }
  if (!x_.stream) return MP_Error(Code::NoFile, 0);
  x_.written = x_.stream->Identity();
  // A segment file with a second name (a hard link put at it) is no one's to append to.
  if (x_.written.links > 1) {
    x_.stream.reset();
    return MP_Error(Code::NoFile, 0);
  }
  x_.fileLength = x_.stream->Length();
  x_.stream->SetPosition(x_.fileLength);
  x_.DownloadCheck = true;
  const Token t = Take();
  if (I_DownloadStart)
    I_DownloadStart(*this, total, static_cast<double>(x_.resumeFileSize), x_.fileName,
                    DownloadFolder);
  if (!Current(t)) return;
  if (CommentCheck == 1) x_.item.SetComment(http::RemoveUserInfo(x_.url));
  ProgressDue(true);
  SetPhase(Phase::Body);
}

bool SpeedDownloadSocket::TakeBody(std::string_view data) {
  return MP_FileSave(data);
}

bool SpeedDownloadSocket::MP_FileSave(std::string_view data) {
  if (!x_.stream) {
    MP_Error(Code::NoFile, 0);
    return false;
  }
  // Never past the range: an overlong file fails the join check.
  const int64_t room = ExpectedLength() - x_.fileLength - static_cast<int64_t>(x_.buffer.size());
  if (room < static_cast<int64_t>(data.size())) data = data.substr(0, std::max<int64_t>(room, 0));
  // A block as large as the buffer goes to the file straight from the socket's buffer.
  const bool direct = x_.buffer.empty() && static_cast<double>(data.size()) >= FileBufferSize;
  if (direct) {
    if (!x_.stream->Write(data)) {
      MP_Error(Code::NoFile, 0);
      return false;
    }
    x_.fileLength += static_cast<int64_t>(data.size());
  } else {
    x_.buffer.append(data);
  }
  x_.totalSaveSize = x_.fileLength + static_cast<int64_t>(x_.buffer.size());
  const bool full = x_.totalSaveSize >= ExpectedLength();
  if (!ReportSaved(full)) return false;
  if (!direct && static_cast<double>(x_.buffer.size()) >= FileBufferSize) {
    if (!x_.stream->Write(x_.buffer)) {
      MP_Error(Code::NoFile, 0);
      return false;
    }
    x_.fileLength += static_cast<int64_t>(x_.buffer.size());
    x_.buffer.clear();
  }
  if (!full) return true;
  Complete();
  return false;
}

int64_t SpeedDownloadSocket::TakeBodyDirect(int64_t max) {
  if (!x_.stream) return 0;
  if (!MP_LastFileSave()) {
    MP_Error(Code::NoFile, 0);
    return -1;
  }
  // Never past the range, as above.
  const int64_t room = ExpectedLength() - x_.fileLength;
  if (room <= 0) return 0;
  x_.stream->Reserve(std::min(max, room));
  const int64_t moved = ReceiveInto(*x_.stream, std::min(max, room));
  if (moved < 0) {
    MP_Error(Code::NoFile, 0);
    return -1;
  }
  if (moved == 0) return 0;
  x_.fileLength += moved;
  x_.totalSaveSize = x_.fileLength;
  const bool full = x_.totalSaveSize >= ExpectedLength();
  if (!ReportSaved(full)) return -1;
  if (!full) return moved;
  Complete();
  return -1;
}

bool SpeedDownloadSocket::ReportSaved(bool full) {
  if (!I_FileSize || !ProgressDue(full)) return true;
  const Token t = Take();
  I_FileSize(*this, static_cast<double>(x_.totalFileSize), static_cast<double>(x_.totalSaveSize));
  return Current(t);
}

bool SpeedDownloadSocket::MP_LastFileSave() {
  if (!x_.stream) return false;
  if (!x_.buffer.empty()) {
    if (!x_.stream->Write(x_.buffer)) return false;
    x_.fileLength += static_cast<int64_t>(x_.buffer.size());
    x_.buffer.clear();
  }
  return x_.stream->Flush();
}

void SpeedDownloadSocket::Complete() {
  // A segment is complete only once every byte is in its file: a failed write, flush or
  // close fails it, and the file stays for the resume.
  const bool saved = MP_LastFileSave();
  // The name must still hold the file written: a link put there is never the part.
  if (saved && x_.stream && !x_.stream->IsAt(x_.item))
    return Fail(Code::NoFile, transfer::NameSwappedText());
  const bool closed = x_.stream && x_.stream->Close();
  x_.stream.reset();
  if (!saved || !closed) return MP_Error(Code::NoFile, 0);
  const Token t = Take();
  if (DownloadComplete) DownloadComplete(*this, static_cast<double>(x_.totalSaveSize));
  if (!Current(t)) return;
  if (CommentCheck == 1) x_.item.SetComment(http::RemoveUserInfo(x_.url));
  MP_Initialize();
  if (Error) Error(*this);
}

void SpeedDownloadSocket::BodyEnded() {
  // The answer is complete but the segment is not full: as if the server had closed.
  EndedEarly(false);
}

void SpeedDownloadSocket::EndedEarly(bool socketError) {
  if (x_.DownloadCheck && x_.stream) {
    if (!MP_LastFileSave()) return MP_Error(Code::NoFile, 0);
    if (x_.fileLength >= ExpectedLength()) return Complete();
    // The owner learns what this try kept before it learns of the end, whatever the throttle
    // held back: a segment that moved on is judged by it.
    if (I_FileSize) {
      const Token t = Take();
      I_FileSize(*this, static_cast<double>(x_.totalFileSize), static_cast<double>(x_.fileLength));
      if (!Current(t)) return;
    }
    const bool closed = x_.stream->Close();
    x_.stream.reset();
    if (!closed) return MP_Error(Code::NoFile, 0);
  }
  if (socketError) return MP_Error(Code::SocketError, 0);
  Close();
  StopTimer();
  SetPhase(Phase::Idle);
  if (Error) Error(*this);
}

void SpeedDownloadSocket::Event_Error() {
  // Seen once the held answer is written.
  if (CurrentPhase() == Phase::Held) {
    x_.heldEnd = LastErrorCode();
    return;
  }
  EndedEarly(LastErrorCode() != pf::kSocketLostConnection);
}

void SpeedDownloadSocket::MP_DirectoryCreate(const pf::FolderItem& folder, const std::string& url) {
  auto task = std::make_shared<SpeedDirectoryCreateThread>();
  task->f = folder;
  task->inURL = url;
  task->myDownloadSocket = this;
  task->socketAlive = Alive();
  task->myDirectory = DirectorySave;
  task->ScriptSelDLFolder = ScriptSelDLFolder;
  DownloadDirectoryThread = task;
  task->Start();
}
