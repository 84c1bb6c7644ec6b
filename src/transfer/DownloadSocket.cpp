#include "transfer/DownloadSocket.h"
#include "transfer/FileVersion.h"

#include <cerrno>

#include "http/Kakuchoshi.h"
#include "http/URIed.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/core/PausePoint.h"
#include "platform/text/Bytes.h"
#include "transfer/AnswerCoding.h"
#include "transfer/DirectoryCreateThread.h"
#include "transfer/FileNameGuess.h"
#include "transfer/PartialMark.h"
#include "transfer/RedirectCookies.h"
#include "transfer/SaveTarget.h"

using Code = transfer::DownloadErrorCode;

namespace {

transfer::RequestSettings InitialSettings() {
  transfer::RequestSettings s;
  s.AuthorizationOption = -1;  // this class sends credentials only when told to
  return s;
}

}  // namespace

DownloadSocket::DownloadSocket() : HttpExchange("DownloadSocket", SocketTimeOutTimer) {
  AuthorizationOption = -1;
}

DownloadSocket::~DownloadSocket() {
  if (CRCHashFileCheck) CRCHashFileCheck->MP_Initialize();
}

void DownloadSocket::MP_Initialize() {
  pf::CatchAtEnd("DownloadSocket", "MP_Initialize", [&] {
    ResetExchange(InitialSettings());
    KeepPartial();
    if (CRCHashFileCheck) CRCHashFileCheck->MP_Initialize();
    static_cast<DownloadSocketSettings&>(*this) = {};
    static_cast<DownloadSocketState&>(*this) = {};
    x_ = {};
  });
}

void DownloadSocket::MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                                      const std::string& proxyHost, int proxyPort,
                                      const std::string& referer) {
  OriginalURL = url;
  x_.folder = folder;
  if (x_.source.empty()) x_.source = !ItemURL.empty() ? ItemURL : url;
  // A close seen while the folder task ran was the old connection's; a resume opens a new one.
  x_.closedDuringTask = false;
  if (const auto code = Begin(url, proxyHost, proxyPort, referer)) return FailLater(*code);
  // A resume asks again for the file already chosen.
  if (!ResumeCheck)
    FileName = transfer::RequestedName(SaveFilename, Target().url.path,
                                       ServerChosenURL || RedirectCount > 0);
  if (FileName.empty()) return FailLater(Code::NoFile);
  if (folder.IsNil() || !folder.Directory()) return FailLater(Code::NoFolder);
  if (!folder.IsWriteable()) {
    x_.fileError = EACCES;
    return FailLater(Code::NoFolder);
  }
  // Once only: a restart of the run (a resume, a whole file asked again) asks the server.
  transfer::CarriedAnswer carried = Carried.Take();
  if (carried.For(url) && !ResumeCheck && FormSendText.empty())
    return OpenCarried(std::move(carried.bytes));
  Open();
}

void DownloadSocket::Restart(const std::string& url, const std::string& referer) {
  MP_DownloadStart(url, x_.folder, ProxyHost(), ProxyPort(), referer);
}

bool DownloadSocket::TakeRedirect(const std::string& target) {
  if (pf::StartsWithText(target, "http://") || pf::StartsWithText(target, "https://")) return false;
  if (!pf::StartsWithText(target, "ftp://") || !FtpRedirect) {
    MP_Error(Code::BadUrl, 0);
    return true;
  }
  // The owner fetches it; nothing of this run is written.
  auto handOff = FtpRedirect;
  MP_Initialize();
  handOff(*this, target);
  return true;
}

void DownloadSocket::Event_Connected() {
  ConnectionCheck = true;
  MP_GET();
  pf::TCPSocket::Event_Connected();
}

void DownloadSocket::Describe(transfer::HttpRequest& r) {
  const bool resume = ResumeCheck && !x_.askWhole;
  DescribeWholeFile(r, resume, ResumeFileSize);
  // The rest only of the file the part came from; another version of it comes whole (a 200).
  // A weak validator never goes as If-Range: it cannot name a range's bytes.
  if (const std::string v = transfer::FileVersion::FromText(x_.ifRange).IfRange();
      resume && ResumeFileSize > 0 && !v.empty())
    r.lines.push_back("If-Range: " + v);
  r.cookie = transfer::CookieValue(SetCookie, false);
}

void DownloadSocket::RangeRefused() {
  const bool resumed = ResumeCheck && ResumeFileSize > 0 && !x_.askWhole;
  const int64_t have = static_cast<int64_t>(ResumeFileSize);
  const int64_t total = Head().RangeTotal();
  // The version the refusal is of: its own validator, else the whole answer's before it.
  const std::string own = transfer::FileVersion::Of(Head()).Text();
  const std::string now = !own.empty() ? own : x_.wholeValidator;
  const bool known = resumed && !x_.ifRange.empty() && !now.empty();
  const bool same = known && transfer::FileVersion::SameText(now, x_.ifRange);
  // The partial is the whole file of the version it came from: done, without a byte more.
  if (same && total == have) return CompleteWithPartial();
  // A part of another version, or one longer than the server's file, never ends; one the
  // refusal cannot be judged by (no length told, none known) may not either: the file is
  // fetched again from byte 0, once.
  if (resumed && ((known && !same) || (total >= 0 && total < have) || (total < 0 && x_.total < 0)))
    return AskWhole();
  // Only a part as long as the whole file is complete; a shorter one was cut short and stays
  // for a later resume.
  if (resumed && Head().RefusalMeansComplete(have, x_.total)) return MP_Error(Code::SameFile, 416);
  MP_Error(Code::BadAnswer, 416);
}

void DownloadSocket::CompleteWithPartial() {
  // The name must still hold the item's own partial, as long as it was.
  if (!transfer::PartialMark::Owns(DownloadItem, x_.source) ||
      DownloadItem.Length() != static_cast<int64_t>(ResumeFileSize))
    return MP_Error(Code::NoFile, 0);
  x_.written = pf::FileIdentity::At(DownloadItem);  // the file the end is judged by
  x_.saved = static_cast<int64_t>(ResumeFileSize);
  x_.total = ResumeFileSize;
  SetPhase(Phase::Finishing);
  Close();
  StopTimer();
  Verify();
}

void DownloadSocket::OnAnswer(int status) {
  MP_Header200(status);
}

void DownloadSocket::MP_Header200(int status) {
  const transfer::ResponseHead& head = Head();
  transfer::RememberCookies(head, OriginalURL, Cookie);
  if (SaveFilename.empty() && !ResumeCheck) {
    if (const auto cd = head.Header("Content-Disposition")) {
      std::string name = transfer::NameFromContentDisposition(*cd);
      if (!name.empty()) FileName = std::move(name);
    }
  }
  x_.contentType = head.Header("Content-Type").value_or("");
  if (status == 200) x_.wholeValidator = transfer::FileVersion::Of(head).Text();
  if (auto date = transfer::MP_GMT(head.Text())) ModifiedDate = std::move(date);
  const bool chunked = Chunked();
  const int64_t length = BodyLength();
  // A coded answer to a resume is no rest of the partial file's bytes, whatever length it
  // tells: the file goes again from byte 0.
  if (status == 206 && ResumeCheck && !x_.askWhole &&
      transfer::AnswerCoding(head, FileName) != transfer::BodyDecoder::Coding::Identity)
    return AskWhole();
  // The part's file is judged by its validators whatever the server did with If-Range (it may
  // ignore it, or none was sent): a rest of another version goes again from byte 0.
  if (status == 206 && ResumeCheck && !x_.askWhole && ResumeFileSize > 0 &&
      transfer::FileVersion::FromText(x_.ifRange).Judge(head, true) ==
          transfer::FileVersion::Judgement::Other)
    return AskWhole();
  if (status == 206 && length < 0 && !chunked) return MP_Error(Code::NoContentLength, 0);
  // Writing another range than the one asked for (the file's start when none was), or the
  // rest of another file than the one the part came from, would corrupt the file.
  if (status == 206 && !head.RestFits(ResumeCheck ? static_cast<int64_t>(ResumeFileSize) : 0,
                                      ResumeCheck ? x_.total : -1, ResumeCheck))
    return MP_Error(Code::BadAnswer, status);
  // A coded body is decoded only when it is the whole file.
  const bool wholeAsked =
      (!ResumeCheck || x_.askWhole) && !(HTTP11Check && HTTP11ZeroResume && status == 206);
  if (!AcceptCoding(wholeAsked || status == 200, FileName)) return;
  x_.coded = Encoded();
  if (chunked || Encoded())
    x_.total = -1;  // the file's size is known only once it is written
  else if (status == 206 && head.RangeTotal() >= 0)
    x_.total = static_cast<double>(head.RangeTotal());
  else if (status == 206 && ResumeCheck)
    x_.total = ResumeFileSize + static_cast<double>(length);
  else
    x_.total = static_cast<double>(length);
  if (DownloadRestriction > 0 && x_.total >= 0 && x_.total <= DownloadRestriction)
    return MP_Error(Code::SizeLimit, 0);
  if (ResumeCheck && status == 200) ResumeFileSize = 0;  // the Range was ignored: start over
  TrueDownloadCheck = true;
  SetPhase(Phase::Held);
  StopTimer();  // the wait for the folder task is ours, not the server's
  MP_DirectoryCreate(ResumeCheck ? x_.reachedFolder : x_.folder, OriginalURL);
}

void DownloadSocket::MP_DirectoryCreate(const pf::FolderItem& folder, const std::string& url) {
  auto task = std::make_shared<DirectoryCreateThread>();
  task->f = folder;
  task->inURL = url;
  task->myDirectory = DirectorySave;
  task->ScriptSelDLFolder = ScriptSelDLFolder;
  task->CRLF = CRLF;
  task->myDownloadSocket = this;
  task->socketAlive = Alive();
  DownloadDirectoryThread = task;
  task->Start();
}

void DownloadSocket::ResumeExisting(int64_t length) {
  // Ask again for the rest only; the bytes already here are kept.
  ResumeCheck = true;
  ResumeFileSize = static_cast<double>(length);
  std::string().swap(x_.buffer);
  Close();
  MP_DownloadStart(OriginalURL, x_.folder, ProxyHost(), ProxyPort(), Referer());
}

void DownloadSocket::AskWhole() {
  x_.askWhole = true;
  ResumeFileSize = 0;
  std::string().swap(x_.buffer);
  Close();
  MP_DownloadStart(OriginalURL, x_.folder, ProxyHost(), ProxyPort(), Referer());
}

transfer::PartialMark::State DownloadSocket::MarkState() const {
  // Decoded bytes are no part of what the server sends, and a rest keeps the validator of the
  // answer that began the file.
  transfer::PartialMark::State state;
  if (x_.coded) state.plainBytes = 0;
  const bool rest = ResumeCheck && ResumeFileSize > 0 && !x_.askWhole;
  state.validator =
      rest && !x_.ifRange.empty() ? x_.ifRange : transfer::FileVersion::Of(Head()).Text();
  return state;
}

bool DownloadSocket::FileOpened() {
  // Without the attribute (a file system that keeps none) the file is known as ours only to
  // this run: a later one saves beside it.
  (void)transfer::PartialMark::Set(DownloadItem, x_.source, MarkState());
  const Token t = Take();
  if (I_FileOpened) I_FileOpened(*this, DownloadItem);
  return Current(t);
}

void DownloadSocket::MP_DownloadStart2(const pf::FolderItem& folder) {
  pf::CatchAtEnd("DownloadSocket", "MP_DownloadStart2", [&] {
    if (CurrentPhase() != Phase::Held) return;
    if (folder.IsNil()) return MP_Error(Code::NoFolder, 0);
    x_.reachedFolder = folder;
    DownloadItem = folder.Child(FileName);
    if (DownloadItem.IsNil()) return MP_Error(Code::NoFile, 0);
    double resumeFrom = 0;
    bool fresh = false;  // the name was found free
    if (ResumeCheck) {
      if (ResumeFileSize > 0) {
        int error = 0;
        x_.stream = pf::BinaryStream::Open(DownloadItem, true, &error);
        if (!x_.stream) {
          x_.fileError = error;
          return MP_Error(Code::NoFile, 0);
        }
        x_.stream->SetPosition(static_cast<int64_t>(ResumeFileSize));
        if (!FileOpened()) return;
        x_.saved = static_cast<int64_t>(ResumeFileSize);
        resumeFrom = ResumeFileSize;
      } else {
        x_.truncatePending = true;  // answered with 200: rewritten from byte 0
      }
    } else {
      const transfer::SaveTarget target = transfer::DecideSaveTarget(
          folder, FileName, SameFileName, x_.source, OwnPartial, x_.total);
      if (target.step == transfer::SaveTarget::Step::Refuse) return MP_Error(target.refusal, 0);
      FileName = target.name;
      DownloadItem = folder.Child(FileName);
      if (DownloadItem.IsNil()) return MP_Error(Code::NoFile, 0);
      const int64_t length = DownloadItem.Length();
      if (target.step == transfer::SaveTarget::Step::Continue && length > 0) {
        // Only the bytes the mark vouches for are a part of the file, and only a part no
        // longer than the server's file can end: anything else goes again from byte 0.
        const auto mark = transfer::PartialMark::Read(DownloadItem, x_.source);
        const int64_t kept = transfer::PartialMark::ResumableLength(
            DownloadItem, mark.value_or(transfer::PartialMark::State{}),
            x_.total >= 0 ? static_cast<int64_t>(x_.total) : -1);
        if (kept > 0 && (kept == length || DownloadItem.Truncate(kept))) {
          x_.ifRange = mark ? mark->validator : "";
          return ResumeExisting(kept);
        }
        x_.truncatePending = true;
      }
      // The old file stays until new data for it is ready, and as it is when the answer cannot
      // fit even in its room.
      if (target.step == transfer::SaveTarget::Step::Overwrite) {
        if (!transfer::OverwriteFits(DownloadItem, x_.total)) {
          x_.fileError = ENOSPC;
          return MP_Error(Code::NoFile, 0);
        }
        x_.truncatePending = true;
      }
      fresh = target.step == transfer::SaveTarget::Step::Create;
    }
    if (!x_.stream && !x_.truncatePending) {
      int error = 0;
      // A name found free is made new: a file that appeared there since is never emptied. It
      // has its mark before its name, so that a kill at any moment leaves no file of this
      // item's that a restart takes for someone else's.
      const std::string mark = transfer::PartialMark::Value(x_.source, MarkState());
      x_.stream = !fresh         ? pf::BinaryStream::Create(DownloadItem, false, &error)
                  : mark.empty() ? pf::BinaryStream::CreateNew(DownloadItem, false, &error)
                                 : pf::BinaryStream::CreateMarked(
                                       DownloadItem, std::string(transfer::PartialMark::kAttribute),
                                       mark, &error);
      if (!x_.stream) {
        x_.fileError = error;
        return MP_Error(Code::NoFile, 0);
      }
      if (fresh) pf::PausePoint("created");
      if (!FileOpened()) return;
    }
    DownloadCheck = true;
    SetPhase(Phase::Body);
    ProgressDue(true);  // the first report comes a while after the start
    const Token t = Take();
    if (I_DownloadStart) I_DownloadStart(*this, x_.total, resumeFrom, FileName);
    if (!Current(t)) return;
    x_.buffer.reserve(static_cast<std::size_t>(FileBufferSize));
    ArmTimer();
    if (BodyLength() == 0) return Finish();
    ReadBody();
    if (!Current(t) || CurrentPhase() != Phase::Body) return;
    if (x_.closedDuringTask) ClosedByPeer();
  });
}

bool DownloadSocket::TakeBody(std::string_view data) {
  return MP_FileSave(data);
}

int64_t DownloadSocket::TakeBodyDirect(int64_t max) {
  // Only into a file already open: an old file is replaced once new bytes have come.
  if (!x_.stream) return 0;
  const Token t = Take();
  if (!FlushBuffer() || !Current(t)) return -1;
  x_.stream->Reserve(max);
  const int64_t moved = ReceiveInto(*x_.stream, max);
  if (moved < 0) {
    MP_Error(Code::NoFile, 0);
    return -1;
  }
  if (moved == 0) return 0;
  x_.saved += moved;
  return Progress(false) ? moved : -1;
}

void DownloadSocket::BodyEnded() {
  Finish();
}

bool DownloadSocket::MP_FileSave(std::string_view data) {
  const std::size_t block = static_cast<std::size_t>(FileBufferSize < 1 ? 1 : FileBufferSize);
  // A block as large as the buffer goes to the file straight from the socket's buffer.
  if (x_.buffer.empty() && data.size() >= block) return WriteBlock(data);
  x_.buffer.append(data);
  if (x_.buffer.size() < block) return true;
  return FlushBuffer();
}

bool DownloadSocket::FlushBuffer() {
  if (x_.buffer.empty()) return true;
  const bool ok = WriteBlock(x_.buffer);
  if (ok) x_.buffer.clear();
  return ok;
}

bool DownloadSocket::OpenLazily() {
  if (x_.stream) return true;
  int error = 0;
  x_.stream = pf::BinaryStream::Create(DownloadItem, false, &error);
  x_.truncatePending = false;
  if (!x_.stream) x_.fileError = error;  // told: a file the user may not write, a full disk
  return x_.stream != nullptr;
}

bool DownloadSocket::WriteBlock(std::string_view data) {
  const bool replacing = !x_.stream;
  if (!OpenLazily() || !x_.stream->Write(data)) {
    MP_Error(Code::NoFile, 0);
    return false;
  }
  x_.saved += static_cast<int64_t>(data.size());
  // The old file is gone now: what is there is this run's.
  if (replacing && !FileOpened()) return false;
  return Progress(false);
}

bool DownloadSocket::Progress(bool last) {
  if (!ProgressDue(last) || !I_FileSize) return true;
  // The handler may reset or delete the socket from inside the read loop.
  const Token t = Take();
  I_FileSize(*this, x_.total, static_cast<double>(x_.saved));
  return Current(t);
}

bool DownloadSocket::FinishFile() {
  if (!FlushBuffer()) return false;
  const bool replacing = !x_.stream;  // an empty body replaces the old file too
  if (!OpenLazily()) {
    MP_Error(Code::NoFile, 0);
    return false;
  }
  // The name must still hold the file written: a link or another file put there since is
  // never reported as the download.
  if (!x_.stream->IsAt(DownloadItem)) {
    Fail(Code::NoFile, transfer::NameSwappedText());
    return false;
  }
  x_.written = x_.stream->Identity();
  if (replacing && !FileOpened()) return false;
  if (!Progress(true)) return false;
  SetPhase(Phase::Finishing);
  Close();
  StopTimer();
  const bool closed = x_.stream->Close();
  x_.stream.reset();
  // A close that fails may have lost the last bytes: the file is not what was received.
  if (!closed) MP_Error(Code::NoFile, 0);
  return closed;
}

void DownloadSocket::Finish() {
  if (!FinishFile()) return;
  Verify();
}

void DownloadSocket::Verify() {
  if (CRCHash.empty()) return Complete(false);
  CRCHashCheck = true;
  CRCHashFileCheck = std::make_shared<transfer::FileCheck>();
  CRCHashFileCheck->p_DownloadSocket = this;
  const auto check = CRCHashFileCheck;  // the answer may come inside MP_CheckStart
  check->MP_CheckStart(DownloadItem, CRCHash);
}

void DownloadSocket::MP_Final(transfer::HashAnswer answer) {
  pf::CatchAtEnd("DownloadSocket", "MP_Finalize", [&] {
    if (!CRCHashFileCheck || CurrentPhase() != Phase::Finishing) return;  // reset meanwhile
    // The check read the name: what it judged is the file only while the name holds it.
    if (!StillAtName()) return;
    if (answer == transfer::HashAnswer::Mismatch) {
      DownloadItem.Delete();
      return MP_Error(Code::HashMismatch, 0);
    }
    Complete(answer == transfer::HashAnswer::Match);
  });
}

bool DownloadSocket::StillAtName() {
  if (pf::FileIdentity::At(DownloadItem).Same(x_.written)) return true;
  Fail(Code::NoFile, transfer::NameSwappedText());
  return false;
}

void DownloadSocket::Complete(bool verified) {
  if (CRCHashFileCheck) CRCHashFileCheck->MP_Initialize();
  // Nothing is set through a link put at the name since the body ended.
  if (!StillAtName()) return;
  // The file gets its last name before the report: the history names the file as saved.
  if (CommentCheck == 1) DownloadItem.SetComment(http::RemoveUserInfo(OriginalURL));
  if (KakuchoshiCheck &&
      Kakuchoshi::MG_KakuchoshiFile(DownloadItem, x_.contentType, KakuchoshiHogo))
    FileName = DownloadItem.Name();
  if (ModifiedDateCheck && ModifiedDate) {
    DownloadItem.SetCreationDate(*ModifiedDate);
    DownloadItem.SetModificationDate(*ModifiedDate);
  }
  // The last look before the file is told done.
  if (!StillAtName()) return;
  const Token t = Take();
  const pf::FolderItem done = DownloadItem;
  if (DownloadComplete) DownloadComplete(*this, static_cast<double>(x_.saved), verified);
  // The mark goes once the report is taken, which records the end first: a kill before
  // leaves the complete file as the item's own, found complete by its next try.
  transfer::PartialMark::Clear(done);
  if (!Current(t)) return;
  MP_Initialize();
  pf::TCPSocket::Event_Error();
}

void DownloadSocket::KeepPartial() {
  // Decoded bytes are no partial to resume: a range of them is no range of what the server
  // sends, so what this run wrote of a coded answer goes and the next try starts afresh.
  if (x_.coded) return DropWritten();
  // What has arrived stays in the file, for a later resume. A write that fails here leaves
  // a shorter part, which the resume asks for again from its real length.
  if (x_.stream && !x_.buffer.empty()) (void)x_.stream->Write(x_.buffer);
  x_.buffer.clear();
  if (x_.stream) (void)x_.stream->Close();
}

void DownloadSocket::ClosedByPeer() {
  // The close ends a body of unknown size, plain or decoded.
  if (CurrentPhase() == Phase::Body && BodyLength() < 0 && !Chunked()) {
    if (!CodingEnded()) return MP_Error(Code::BadAnswer, 0);
    if (FinishFile()) Complete(false);
    return;
  }
  MP_Initialize();
  pf::TCPSocket::Event_Error();
}

void DownloadSocket::Event_Error() {
  const int code = LastErrorCode();
  const Phase phase = CurrentPhase();
  if (phase == Phase::Finishing || phase == Phase::Idle) return;
  if (code == pf::kSocketLostConnection) {
    if (phase == Phase::Held) {
      x_.closedDuringTask = true;  // the file step ends the transfer
      return;
    }
    return ClosedByPeer();
  }
  // A decoded body is no file once its connection broke: its bytes go with the failure.
  if (phase == Phase::Body && BodyLength() < 0 && !Chunked() && !Encoded() &&
      x_.saved + x_.buffer.size() > 0) {
    const Token t = Take();
    if (!FlushBuffer() || !Current(t)) return;
    if (DownloadComplete) DownloadComplete(*this, static_cast<double>(x_.saved), false);
    if (!Current(t)) return;
  }
  MP_Error(Code::SocketError, 0);
}

void DownloadSocket::DropWritten() {
  // A file still waiting to be overwritten was never opened and is not this run's to drop.
  // Only while the name still holds it: a link put there since is not ours to remove.
  const bool written = x_.stream != nullptr && x_.stream->IsAt(DownloadItem);
  x_.buffer.clear();
  x_.stream.reset();
  if (written && !DownloadItem.IsNil()) {
    transfer::PartialMark::Clear(DownloadItem);
    DownloadItem.Delete();
  }
}

void DownloadSocket::DecodedTooLarge() {
  // Nothing of it is the file: what this run wrote goes, and no partial file stays to resume.
  DropWritten();
  Fail(Code::BadAnswer, transfer::DecodedTooLargeText());
}

void DownloadSocket::MP_Error(Code code, int status) {
  const Told told = FailureTold(code, status, x_.fileError, x_.stream.get());
  Fail(code, told.reason, status, told.fileError);
}

void DownloadSocket::Fail(Code code, const std::string& reason, int status, int fileError) {
  const std::string name = FileName;
  const std::string url = http::RemoveUserInfo(OriginalURL);
  MP_Initialize();
  failed_ = {transfer::ToInt(code), status, fileError};
  if (DownloadError) DownloadError(*this, transfer::ToInt(code), name, url, reason);
}
