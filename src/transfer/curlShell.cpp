#include "transfer/curlShell.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "http/ContentType.h"
#include "http/SafeName.h"
#include "http/URIed.h"
#include "http/Url.h"
#include "platform/core/PausePoint.h"
#include "platform/net/SocketError.h"
#include "platform/text/Bytes.h"
#include "transfer/AnswerCoding.h"
#include "transfer/CurlAnswer.h"
#include "transfer/CurlDirectoryCreateThread.h"
#include "transfer/FileDecoding.h"
#include "transfer/FileNameGuess.h"
#include "transfer/PartialMark.h"
#include "transfer/RedirectCookies.h"
#include "transfer/SaveTarget.h"
#include "transfer/SegmentFolder.h"
#include "transfer/curlTimer.h"

namespace {

using transfer::DownloadErrorCode;
using Way = transfer::CurlOutputFile::Way;

// As many redirect answers as the sockets follow; the next one fails with 16.
constexpr int kMaxRedirects = 6;
// At most one curl start a loop turn in this many milliseconds.
constexpr int kStartSpacingMs = 5;
// How often a probe by GET is looked at until its head is in.
constexpr int kProbeWatchMs = 20;

// lstat: a link counts as an existing entry and is never followed.
bool EntryExists(const pf::FolderItem& item) {
  std::error_code ec;
  return !item.IsNil() &&
         std::filesystem::symlink_status(item.NativePath(), ec).type() !=
             std::filesystem::file_type::not_found &&
         !ec;
}

bool IsLink(const pf::FolderItem& item) {
  std::error_code ec;
  return !item.IsNil() && std::filesystem::is_symlink(item.NativePath(), ec);
}

bool HasLineBreak(std::string_view v) {
  return v.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The value of the last "name: value" line of `output` (the probe's answer), "" none.
std::string ProbeField(const std::string& output, std::string_view name) {
  std::string value;
  for (std::size_t at = 0; at < output.size();) {
    std::size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    const std::string_view line(output.data() + at, end - at);
    at = end + 1;
    if (line.size() > name.size() && line[name.size()] == ':' &&
        pf::TextEq(line.substr(0, name.size()), name))
      value = pf::Trim(line.substr(name.size() + 1));
  }
  return value;
}

// The path and query a URL asks for, as the sockets read it: the fragment is never part of it.
std::string RequestPath(const std::string& url) {
  const auto parsed = http::ParseUrl(url);
  return parsed ? parsed->path : url;
}

}  // namespace

// The verifier's way back to the shell, bound to one run: an answer that arrives after the
// shell was reset or restarted finds a newer run and is dropped. The answer is delivered on
// the next loop turn, so the window may reset the shell (and drop the verifier) in its handler.
class curlShell::CheckAnswer final : public transfer::FileCheckOwner {
 public:
  CheckAnswer(curlShell& shell, uint64_t run) : shell_(shell), run_(run) {}
  void MP_Final(transfer::HashAnswer answer) override {
    curlShell* s = &shell_;
    const uint64_t run = run_;
    pf::Post(
        s->pending_, [s, run, answer] { s->MP_Final(run, answer); }, "curlShell.MP_Final");
  }

 private:
  curlShell& shell_;
  uint64_t run_;
};

std::string& curlShell::Program() {
  static std::string program = "curl";
  return program;
}

curlShell::curlShell() {
  SetMode(1);
  SetMergedChannels(true);
}

curlShell::~curlShell() {
  MarkAtStop();
  DropCodedPartial();
  DropUncheckedResume();
  if (CRCHashFileCheck) CRCHashFileCheck->MP_Initialize();
}

void curlShell::MP_Initialize() {
  MarkAtStop();
  DropCodedPartial();
  DropUncheckedResume();
  Close();
  DropEmptyFile();
  from_ = -1;
  resumeFrom_ = -1;
  serverLength_ = -1;
  ifRange_.clear();
  probeValidator_.clear();
  ftpTime_.clear();
  ftpSize_ = -1;
  Version = {};
  mark_ = {};
  answerJudged_ = false;
  dumpedHeads_ = false;
  ++run_;
  pending_.Renew();
  startPending_ = false;
  StartOK = false;
  DirectorySave = 0;
  Proxy.clear();
  ProxyPort = 0;
  Referer.clear();
  GetURL.clear();
  TrueFileName.clear();
  FileName.clear();
  SaveFileName.clear();
  OwnPartialName.clear();
  ItemURL.clear();
  output_.reset();
  probeGet_ = false;
  SameFileName = 0;
  p_RedirectURL.clear();
  LimitSpeed.clear();
  DownloadFolder = {};
  DownloadItem = {};
  mycURLTimer.reset();
  decoding_.reset();
  ModifiedDate.reset();
  static_cast<transfer::RequestSettings&>(*this) = transfer::RequestSettings{};
  ScriptSelDLFolder.clear();
  SetTimeOut(0);
  CRCHash.clear();
  LastData.clear();
  if (CRCHashFileCheck) CRCHashFileCheck->MP_Initialize();
  CRCHashFileCheck.reset();
  checkAnswer_.reset();
  SegmentSize = 0;
  FinalSegmentCheck = false;
  BunkatuCheck = false;
  TotalFileSize = 0;
  kakuchoshi.clear();
  KakuchoshiCheck = false;
  KakuchoshiHogo = false;
  DirectoryCreateCheck = false;
  p_Header200OK_Check = false;
  ModifiedDateCheck = false;
  CRLF = "\r\n";
  firstURL_.clear();
  redirects_ = 0;
  atName_ = {};
}

void curlShell::MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                                 const std::string& proxyHost, int proxyPort,
                                 const std::string& referer) {
  ++depth_;
  struct Leave {
    int& d;
    ~Leave() { --d; }
  } leave{depth_};
  // What the last start's answer was of is no part of this start, which may fail before one.
  Answered = transfer::FileVersion::Judgement::Same;

  Proxy = proxyHost;
  ProxyPort = proxyPort;
  Referer = referer;
  std::string u = url;
  // Credentials written into the URL: they go to curl on standard input, never on its line.
  for (const char* scheme : {"http://", "ftp://", "https://"}) {
    const std::string_view s(scheme);
    if (!pf::StartsWithText(u, s)) continue;
    // The authority ends at the path, query or fragment, and its user info at the last "@"
    // in it, as the URL parser of the sockets reads it: "@" in a password or a path stays.
    const std::string rest = u.substr(s.size());
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) {
      http::Url info;
      info.userInfo = authority.substr(0, at);
      if (!info.userInfo.empty()) {
        AuthorizationID = info.User();
        AuthorizationPass = info.Password();
        AuthorizationOption = 1;
      }
      u = std::string(s) + rest.substr(at + 1);
    }
    break;
  }
  GetURL = u;
  if (firstURL_.empty()) firstURL_ = GetURL;
  const std::string path = RequestPath(GetURL);
  // A hop of a redirect, or a URL a redirect gave the owner: the name is the server's.
  const bool serverChosen = ServerChosenURL || redirects_ > 0;
  TrueFileName = transfer::RequestedName("", path, serverChosen);
  if (!BunkatuCheck) FileName = transfer::RequestedName(SaveFileName, path, serverChosen);
  if (FileName.empty()) return MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
  DownloadFolder = folder;
  // A folder that is missing, locked or a link is no place to write.
  if (folder.IsNil() || !folder.Directory() || IsLink(folder))
    return MP_Error(ToInt(DownloadErrorCode::NoFolder), 0);
  if (folder.Locked())
    return MP_Error(ToInt(DownloadErrorCode::NoFolder), 0,
                    transfer::FileFailureText(DownloadErrorCode::NoFolder, EACCES), EACCES);
  if (HasLineBreak(GetURL)) return MP_Error(ToInt(DownloadErrorCode::BadUrl), 0);
  // Only one of proxy host and port, or a port that is no port: refused as the sockets do.
  if (Proxy.empty() ? ProxyPort != 0 : (ProxyPort <= 0 || ProxyPort > 65535))
    return MP_Error(ToInt(DownloadErrorCode::BadProxy), 0);
  if (FormSendText.empty()) return MP_cURLstart(GetURL);
  if (DirectorySave > 0) return MP_DirectoryCreate(DownloadFolder, GetURL);
  MP_DownloadStart2();
}

void curlShell::MP_DirectoryCreate(const pf::FolderItem& folder, const std::string& url) {
  if (DirectoryCreateCheck) return MP_DownloadStart2();
  DirectoryCreateCheck = true;
  auto t = std::make_shared<CurlDirectoryCreateThread>();
  t->f = folder;
  t->inURL = url;
  t->myDirectory = DirectorySave;
  t->ScriptSelDLFolder = ScriptSelDLFolder;
  t->myShell = this;
  t->shellRun = run_;
  t->shellAlive = pending_.Watch();
  myCurlDirectoryCreateThread = t;
  t->Start();
}

void curlShell::FolderReady(uint64_t run, const pf::FolderItem& folder) {
  // The layout ran on the folder thread; the shell goes on from the loop.
  pf::Post(
      pending_,
      [this, run, folder] {
        if (run != run_ || GetURL.empty()) return;
        DownloadFolder = folder;
        if (p_Header200OK_Check || p_RedirectURL.empty()) return MP_DownloadStart2();
        MP_DownloadStart(p_RedirectURL, DownloadFolder, Proxy, ProxyPort, GetURL);
      },
      "curlShell.DirectoryCreate");
}

void curlShell::MP_Error(int code, int httpStatus, const std::string& why, int fileError) {
  const std::string name = FileName;
  const std::string url = GetURL;
  // A 401 from another origin than the item's, where its login was held back, names who refused.
  const std::string refused =
      code == ToInt(DownloadErrorCode::BasicAuthFailed) && why.empty()
          ? transfer::LoginHeldBackText(Logins.get(),
                                        !p_RedirectURL.empty() ? p_RedirectURL : GetURL,
                                        !AuthorizationPass.empty())
          : std::string();
  MP_Initialize();
  const std::string reason =
      !why.empty() ? why
      : !refused.empty()
          ? refused
          : transfer::FailureReason(static_cast<DownloadErrorCode>(code), httpStatus, 0);
  if (depth_ > 0) {
    // Found while the owner's start runs: reported once that call has returned.
    pf::Post(
        pending_,
        [this, code, name, url, reason, failed = transfer::Failure{code, httpStatus, fileError}] {
          failed_ = failed;
          if (auto handler = DownloadError) handler(*this, code, name, url, reason);
        },
        "curlShell.DownloadError");
    return;
  }
  failed_ = {code, httpStatus, fileError};
  if (auto handler = DownloadError) handler(*this, code, name, url, reason);
}

void curlShell::MP_DownloadProcess(int percent, const std::string& receivedOfTotal,
                                   const std::string& timeLeft, const std::string& speed,
                                   const std::string& received) {
  if (auto handler = DownloadProcess)
    handler(*this, percent, receivedOfTotal, timeLeft, speed, received);
}

transfer::CurlCommandInput curlShell::CommandInput() const {
  transfer::CurlCommandInput in;
  static_cast<transfer::RequestSettings&>(in) = *this;
  in.url = URIed::MG_TargetEncode(URIed::MG_URLEncode(GetURL));
  in.referer = Referer;
  in.proxy = Proxy;
  in.proxyPort = ProxyPort;
  in.timeOutSeconds = TimeOut();
  in.maxRedirects = kMaxRedirects - redirects_;
  return in;
}

std::string curlShell::ExitReason(const std::string& output) const {
  return transfer::CurlExitReason(ExitCode(), transfer::CurlTlsCause(ExitCode(), output));
}

bool curlShell::RunCurl(const transfer::CurlCommand& command, int output) {
  lastCommand_ = command;
  // Starting a program holds the loop for a few milliseconds: when another shell has just
  // started one (the five segments start together), this one starts on a later turn.
  using Clock = std::chrono::steady_clock;
  static Clock::time_point lastStart;
  if (Clock::now() - lastStart < std::chrono::milliseconds(kStartSpacingMs)) {
    startPending_ = true;
    pf::PostDelayed(
        pending_, kStartSpacingMs,
        [this, command, output] {
          startPending_ = false;
          RunCurl(command, output);
        },
        "curlShell.Start");
    return true;
  }
  std::vector<std::string> argv = command.argv;
  argv[0] = Program();
  SetWorkingFolder(DownloadFolder.NativePath());
  SetStandardOutput(output);
  if (!Execute(argv)) return false;
  if (!command.input.empty()) Write(command.input);
  CloseInput();
  lastStart = Clock::now();
  return true;
}

void curlShell::MP_cURLstart(const std::string& /*url*/) {
  if (IsRunning() || startPending_) return MP_Error(ToInt(DownloadErrorCode::TimeOut), 0);
  // FTP has no validator: its probe asks for the file's time and size (MDTM and SIZE), which
  // stand for one.
  probeGet_ = false;
  RunCurl(transfer::ProbeCommand(CommandInput()));
}

bool curlShell::MP_FileCheck() {
  if (DownloadFolder.IsNil()) return false;
  // The file curl writes is the one the policy judges: a forced name is that file's name.
  if (!SaveFileName.empty()) FileName = http::SafePathComponent(SaveFileName);
  bool own = false;
  if (const std::string partial = http::SafePathComponent(OwnPartialName); !partial.empty()) {
    const pf::FolderItem item = DownloadFolder.Child(partial);
    if (EntryExists(item) && !IsLink(item)) {
      FileName = partial;
      own = true;
    }
  }
  const transfer::SaveTarget target =
      transfer::DecideSaveTarget(DownloadFolder, FileName, SameFileName, MarkSource(), own,
                                 TotalFileSize > 0 ? TotalFileSize : -1);
  if (target.step == transfer::SaveTarget::Step::Refuse) {
    MP_Error(ToInt(target.refusal), 0);
    return false;
  }
  FileName = target.name;
  return target.step == transfer::SaveTarget::Step::Continue;
}

void curlShell::MP_DownloadStart2(const std::string& /*unused*/) {
  const uint64_t run = run_;
  bool resume = !BunkatuCheck && MP_FileCheck();
  if (GetURL.empty() || run != run_) return;
  // The file the download writes, as the sockets name it; a segment's is the whole file's.
  const std::string shown = BunkatuCheck && !SaveFileName.empty() ? SaveFileName : FileName;
  if (auto handler = DownloadStart) handler(*this, shown, DownloadFolder);
  if (run != run_) return;  // the handler reset the shell

  if (BunkatuCheck) {
    const pf::FolderItem segmentFolder =
        transfer::SegmentFolder(DownloadFolder, SaveFileName.empty() ? TrueFileName : SaveFileName);
    if (segmentFolder.IsNil() || IsLink(segmentFolder) ||
        (!segmentFolder.Directory() && !segmentFolder.CreateAsFolder()))
      return MP_Error(ToInt(DownloadErrorCode::NoFolder), 0);
    DownloadFolder = segmentFolder;
    DownloadItem = DownloadFolder.Child(FileName);
    // Every start of a segment writes a new segment file.
    if (EntryExists(DownloadItem) && !DownloadItem.Delete())
      return MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
    if (!OpenOutput(Way::Create)) return;
  } else {
    DownloadItem = DownloadFolder.Child(FileName);
    // A link that took the name since the check is never written through.
    if (IsLink(DownloadItem)) return MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
    // Made and marked before curl writes to it, so that the file is known as this URL's
    // unfinished one whenever the run ends. A file that is overwritten stays as it is, and gets
    // no mark, until an accepted answer has begun: the body waits in a working file till then.
    // A web answer's bytes are vouched for only once its head is judged plain.
    mark_ = FreshMark();
    if (!EntryExists(DownloadItem)) {
      // With its mark before its name: no moment shows it as someone else's file.
      if (!OpenOutput(Way::Create, transfer::PartialMark::Value(MarkSource(), mark_))) return;
      pf::PausePoint("created");
      createdEmpty_ = true;
      if (!ClaimFile()) return;
    } else if (resume) {
      if (!OpenOutput(Way::Append)) return;
      // Only the bytes the mark vouches for are a part of the file, and only a part no longer
      // than the server's file can end: anything else goes again from byte 0.
      const auto mark = transfer::PartialMark::Read(DownloadItem, MarkSource());
      int64_t kept = transfer::PartialMark::ResumableLength(
          DownloadItem, mark.value_or(transfer::PartialMark::State{}), serverLength_);
      // An FTP file whose time or size is not the one the partial began with is another file.
      // Without a time told (a server without MDTM), then or now, the size alone tells no
      // version: a file rewritten at the same size would pass.
      if (mark && FtpDownload() &&
          (mark->remoteTime.empty() || mark->remoteTime != ftpTime_ ||
           (mark->remoteSize >= 0 && mark->remoteSize != ftpSize_)))
        kept = 0;
      if (kept < OutputLength() && !output_->Truncate(kept))
        return MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
      resume = kept > 0;
      ifRange_ = resume && mark ? mark->validator : "";
      // A rest keeps what the mark said of the version the partial began with.
      if (resume)
        mark_ = {.plainBytes = WebDownload() ? kept : -1,
                 .validator = ifRange_,
                 .remoteTime = mark ? mark->remoteTime : "",
                 .remoteSize = mark ? mark->remoteSize : -1};
      if (!ClaimFile()) return;
    } else {
      // An answer that cannot fit even in the old file's room leaves the old file untouched.
      if (!transfer::OverwriteFits(DownloadItem, TotalFileSize))
        return MP_Error(ToInt(DownloadErrorCode::NoFile), 0,
                        transfer::FileFailureText(DownloadErrorCode::NoFile, ENOSPC), ENOSPC);
      if (!OpenOutput(Way::Replace)) return;
    }
  }
  StartOK = true;
  if (IsRunning() || startPending_) return MP_Error(ToInt(DownloadErrorCode::TimeOut), 0);

  RunDownload(resume);
}

void curlShell::RunDownload(bool resume) {
  transfer::CurlCommandInput in = CommandInput();
  if (!p_RedirectURL.empty()) in.url = URIed::MG_TargetEncode(p_RedirectURL);
  from_ = -1;
  // An old file that took the last curl's bytes is written by this one itself.
  if (!output_->Settle()) return OutputFailed(output_->LastError());
  // Every try writes from where the file ends: a fresh one from byte 0.
  if (!resume && !output_->Truncate(0)) return MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
  if (BunkatuCheck) {
    const auto whole = [](double v) { return std::to_string(static_cast<int64_t>(v)); };
    if (ID == 0)
      in.range = "0-" + whole(SegmentSize);
    else if (FinalSegmentCheck)
      in.range = whole(StartFileSize) + "-";
    else
      in.range = whole(StartFileSize) + "-" + whole(StartFileSize + SegmentSize - 1);
    from_ = ID == 0 ? 0 : static_cast<int64_t>(StartFileSize);
    in.ifRange = Version.IfRange();
  } else {
    // The rest from the partial file's end, of the version it came from.
    if (resume && OutputLength() > 0) from_ = OutputLength();
    in.resumeFrom = from_;
    if (from_ > 0) in.ifRange = transfer::FileVersion::FromText(ifRange_).IfRange();
  }
  resumeFrom_ = in.resumeFrom;
  // Only web answers have heads to judge.
  if (!pf::StartsWithText(in.url, "http://") && !pf::StartsWithText(in.url, "https://")) from_ = -1;
  answerJudged_ = false;
  RangeAnswered = false;
  Answered = transfer::FileVersion::Judgement::Same;
  // Web answers' heads come on standard output: a range answer and the final status are
  // judged from them.
  dumpedHeads_ = pf::StartsWithText(in.url, "http://") || pf::StartsWithText(in.url, "https://");
  in.dumpHead = dumpedHeads_;
  in.limitSpeed = LimitSpeed;
  RunCurl(transfer::DownloadCommand(in), output_->Descriptor());

  mycURLTimer = std::make_unique<curlTimer>();
  mycURLTimer->mycURLShell = this;
  mycURLTimer->SetPeriod(500);
  mycURLTimer->SetMode(pf::Timer::kMultiple);
}

void curlShell::Event_Completed() {
  const std::string output = Result();
  if (!StartOK) return ProbeAnswer(output);
  DownloadEnd(output);
}

// ---- The probe's answer ----------------------------------------------------------------------

void curlShell::ProbeAnswer(const std::string& output) {
  if (FtpDownload()) return FtpProbeAnswer(output);
  if (ExitCode() == 28) return MP_Error(ToInt(DownloadErrorCode::TimeOut), 0);
  const bool tunnel = !Proxy.empty() && pf::StartsWithText(GetURL, "https://");
  const std::vector<transfer::ResponseHead> heads = transfer::CurlAnswers(output, tunnel);
  if (heads.empty()) {
    // Nothing printed (curl is silent in the probe): the exit status says why.
    const auto code = transfer::CurlExitCode(ExitCode());
    return MP_Error(ToInt(code.value_or(DownloadErrorCode::SocketError)), 0, ExitReason(output));
  }
  bool later401 = false;
  for (std::size_t i = 1; i < heads.size(); ++i)
    if (heads[i].Status() == 401) later401 = true;
  const transfer::ResponseHead& first = heads.front();
  const int status = first.Status();
  // Signed storage links and some servers refuse HEAD and answer GET.
  if ((status == 403 || status == 405 || status == 501) && !probeGet_) return ProbeWithGet();
  if (status == 200) return Answer200(first, later401);
  if (status >= 300 && status <= 309) return AnswerRedirect(first, later401);
  switch (status) {
    case 400:
      return MP_Error(ToInt(DownloadErrorCode::BadRequest), 400);
    case 401:
      if (AuthorizationPass.empty()) return MP_Error(ToInt(DownloadErrorCode::BasicAuthFailed), 0);
      AuthorizationOption = 1;
      if (DirectorySave > 0) return MP_DirectoryCreate(DownloadFolder, GetURL);
      return MP_DownloadStart2();
    case 403:
      return MP_Error(ToInt(DownloadErrorCode::Forbidden), 403);
    case 404:
      return MP_Error(ToInt(DownloadErrorCode::NotFound), 404);
    case 416:  // nothing was asked for a range here: no file is complete by it
      return MP_Error(ToInt(DownloadErrorCode::BadAnswer), 416);
    case 0:
      return MP_Error(ToInt(DownloadErrorCode::BadUrl), 0);
    default:
      return MP_DownloadStart2();
  }
}

void curlShell::FtpProbeAnswer(const std::string& output) {
  if (const auto code = transfer::CurlExitCode(ExitCode()))
    return MP_Error(ToInt(*code), 0, ExitReason(output));
  // curl tells MDTM as Last-Modified and SIZE as Content-Length; a server may tell neither.
  ftpTime_ = ProbeField(output, "Last-Modified");
  ftpSize_ = transfer::ParseDecimal(ProbeField(output, "Content-Length"));
  if (ftpSize_ >= 0) serverLength_ = ftpSize_;
  if (DirectorySave >= 1) return MP_DirectoryCreate(DownloadFolder, GetURL);
  MP_DownloadStart2();
}

void curlShell::ProbeWithGet() {
  probeGet_ = true;
  if (!RunCurl(transfer::ProbeCommand(CommandInput(), true)))
    return MP_Error(ToInt(DownloadErrorCode::SocketError), 0);
  pf::PostDelayed(
      pending_, kProbeWatchMs, [this] { WatchProbe(); }, "curlShell.WatchProbe");
}

// The GET's body is not wanted: curl is stopped as soon as the head is in. A curl that ends by
// itself first is answered by its completion.
void curlShell::WatchProbe() {
  if (StartOK || !probeGet_ || (!IsRunning() && !startPending_)) return;
  Poll();
  const bool tunnel = !Proxy.empty() && pf::StartsWithText(GetURL, "https://");
  if (IsRunning() && transfer::CurlLastAnswer(Result(), tunnel)) {
    const std::string output = Result();
    Close();
    return ProbeAnswer(output);
  }
  pf::PostDelayed(
      pending_, kProbeWatchMs, [this] { WatchProbe(); }, "curlShell.WatchProbe");
}

void curlShell::Answer200(const transfer::ResponseHead& head, bool later401) {
  p_Header200OK_Check = true;
  probeValidator_ = transfer::FileVersion::Of(head).Text();
  if (head.Header("Content-Length")) {
    TotalFileSize = static_cast<double>(std::max<int64_t>(head.ContentLength(), 0));
    if (Coding(head) == transfer::BodyDecoder::Coding::Identity)
      serverLength_ = head.ContentLength();
    if (DownloadRestriction > 0 && TotalFileSize <= DownloadRestriction)
      return MP_Error(ToInt(DownloadErrorCode::SizeLimit), 0);
  } else {
    TotalFileSize = -1;
  }
  if (const auto type = head.Header("Content-Type")) {
    const std::string e = myglobal::MG_ContentType(pf::Trim(*type));
    if (!e.empty()) {
      const std::string u = pf::RightB(GetURL, 5);
      const std::size_t dot = u.find('.');
      std::string field = dot == std::string::npos ? "" : u.substr(dot + 1);
      field = field.substr(0, field.find('.'));
      kakuchoshi = "." + (field.empty() ? e : field);
    }
  }
  if (const auto disposition = head.Header("Content-Disposition"); disposition && !BunkatuCheck) {
    // A header without a usable filename= keeps the name the shell had.
    const std::string name = transfer::NameFromContentDisposition(*disposition);
    if (!name.empty()) FileName = name;
  }
  MP_GMT(head.Text());
  if (SetCookie.empty()) {
    for (const std::string& v : head.Headers("Set-Cookie")) {
      const std::string pair = v.substr(0, v.find("; "));
      if (!pair.empty()) SetCookie.push_back(pair);
    }
  }
  if (later401) {
    if (AuthorizationPass.empty()) return MP_Error(ToInt(DownloadErrorCode::BasicAuthFailed), 0);
    AuthorizationOption = 1;
    return MP_DownloadStart2();
  }
  if (DirectorySave > 0) return MP_DirectoryCreate(DownloadFolder, GetURL);
  MP_DownloadStart2();
}

void curlShell::AnswerRedirect(const transfer::ResponseHead& head, bool later401) {
  const std::string target = RedirectHop(head, later401);
  if (target.empty()) return;
  if (DirectorySave > 0) return MP_DirectoryCreate(DownloadFolder, target);
  MP_DownloadStart(target, DownloadFolder, Proxy, ProxyPort, GetURL);
}

std::string curlShell::RedirectHop(const transfer::ResponseHead& head, bool later401) {
  const auto fail = [this](DownloadErrorCode code) {
    MP_Error(ToInt(code), 0);
    return std::string();
  };
  if (RedirectKinsi != 0) return fail(DownloadErrorCode::RedirectRefused);
  if (++redirects_ > kMaxRedirects) return fail(DownloadErrorCode::TooManyRedirects);
  const std::string target = transfer::RedirectTarget(head, GetURL);
  const auto parsed = http::ParseUrl(target);
  if (target.empty() || !parsed ||
      (parsed->scheme != "http" && parsed->scheme != "https" && parsed->scheme != "ftp"))
    return fail(DownloadErrorCode::BadUrl);
  p_RedirectURL = target;
  if (!BunkatuCheck) {
    const std::string name = transfer::RequestedName(SaveFileName, parsed->path, true);
    if (!name.empty()) {
      if (SaveFileName.empty()) TrueFileName = name;
      FileName = name;
    }
  }
  // Credentials and the owner's cookies belong to the origin the item was started with.
  if (!http::SameOrigin(target, firstURL_)) {
    AuthorizationID.clear();
    AuthorizationPass.clear();
    AuthorizationOption = 0;
    SetCookie.clear();
    // What the try knows for the target's origin: the list's entry, the item's own cookies.
    if (Logins) {
      if (const http::AttemptLogins::Login login = Logins->For(target); login.set) {
        AuthorizationID = login.id;
        AuthorizationPass = login.password;
        AuthorizationOption = login.option;
      }
      SetCookie = Logins->CookiesFor(target);
    }
  }
  if (later401) {
    if (AuthorizationPass.empty()) return fail(DownloadErrorCode::BasicAuthFailed);
    AuthorizationOption = 1;
  }
  return target;
}

// ---- The answer to a range ------------------------------------------------------------------
// curl appends what a resume is answered with and writes a segment's answer as it comes; the
// heads it prints ("-D /dev/stderr") tell whether those bytes are the ones asked for.

std::optional<transfer::ResponseHead> curlShell::LastAnswer() const {
  const bool tunnel = !Proxy.empty() && pf::StartsWithText(GetURL, "https://");
  return transfer::CurlLastAnswer(Result(), tunnel);
}

curlShell::RangeAnswer curlShell::JudgeAnswer() const {
  return JudgeAnswer(LastAnswer());
}

curlShell::RangeAnswer curlShell::JudgeAnswer(
    const std::optional<transfer::ResponseHead>& head) const {
  if (!head) return RangeAnswer::Pending;
  const int status = head->Status();
  if (status != 200 && status != 206) return RangeAnswer::Pending;  // a redirect, or a failure
  // A coded body is decoded only when it is the whole file, in a coding we know, as the
  // sockets decode it; a resume answered in a coding starts again from byte 0.
  const auto coding = Coding(*head);
  const bool whole = !BunkatuCheck && (status == 200 || from_ < 0);
  if (coding != transfer::BodyDecoder::Coding::Identity && !BunkatuCheck && from_ > 0 &&
      status == 206)
    return RangeAnswer::CodedRest;
  if (coding == transfer::BodyDecoder::Coding::Unknown ||
      (coding != transfer::BodyDecoder::Coding::Identity && !whole))
    return RangeAnswer::Coded;
  // Bytes of another version never follow those of the part or join the other segments.
  if ((BunkatuCheck || from_ > 0) &&
      AskedVersion().Judge(*head, true) == transfer::FileVersion::Judgement::Other)
    return RangeAnswer::OtherVersion;
  if (status == 200) return RangeAnswer::Whole;
  // Nothing asked for: a part must still be the file's start, as over a socket.
  if (from_ < 0) return head->RestFits(0, -1, false) ? RangeAnswer::Fits : RangeAnswer::WrongRange;
  const bool toEnd = !BunkatuCheck || FinalSegmentCheck;
  // A total of 0 is one the probe did not learn.
  const double total = TotalFileSize > 0 ? TotalFileSize : -1;
  if (head->RangeFits(from_, total, toEnd)) return RangeAnswer::Fits;
  // A segment's part that names its range but brings fewer bytes is cut short, as over a
  // socket: its end says so, and the window falls back to one connection.
  return BunkatuCheck && head->RangeCutShort(from_, total, toEnd) ? RangeAnswer::Fits
                                                                  : RangeAnswer::WrongRange;
}

transfer::FileVersion curlShell::AskedVersion() const {
  return BunkatuCheck ? Version : transfer::FileVersion::FromText(ifRange_);
}

transfer::BodyDecoder::Coding curlShell::Coding(const transfer::ResponseHead& head) const {
  // A segment's file is a part of the whole file's.
  return transfer::AnswerCoding(head, BunkatuCheck ? SaveFileName : FileName);
}

void curlShell::MP_Tick(int percent, const std::string& receivedOfTotal,
                        const std::string& timeLeft, const std::string& speed,
                        const std::string& received) {
  // While this run's curl waits to start, the output is still the last command's (the probe's
  // head): nothing of it is this answer.
  if (dumpedHeads_ && !answerJudged_ && !startPending_) {
    const auto head = LastAnswer();
    switch (JudgeAnswer(head)) {
      case RangeAnswer::Pending:
        break;
      case RangeAnswer::Fits:
        answerJudged_ = true;
        MarkPlain(*head);
        break;
      case RangeAnswer::WrongRange:
        return RefuseAnswer(206);
      case RangeAnswer::Coded:
        return RefuseAnswer(0);
      case RangeAnswer::CodedRest:
        mycURLTimer.reset();
        Close();
        return StartOver();
      case RangeAnswer::OtherVersion:
        if (BunkatuCheck) {
          Answered = transfer::FileVersion::Judgement::Other;
          return RefuseAnswer(head->Status());
        }
        // The part is of another version: the file again from byte 0.
        mycURLTimer.reset();
        Close();
        return StartOver();
      case RangeAnswer::Whole:
        // A fresh first segment keeps the front of the whole file, and a fresh download is
        // the whole file; a resume's curl ends by itself and is started again without it. Any
        // other segment would get wrong bytes.
        if (BunkatuCheck && from_ > 0) {
          Answered = transfer::FileVersion::Judgement::Whole;
          return RefuseAnswer(200);
        }
        answerJudged_ = BunkatuCheck || from_ < 0;
        if (from_ < 0) MarkPlain(*head);
        break;
    }
  }
  // The accepted body has begun: it replaces the old file now.
  if (output_ && output_->Waiting() && (!dumpedHeads_ || answerJudged_) && OutputLength() > 0 &&
      !CommitOutput())
    return;
  if (output_ && !output_->Pump()) return OutputFailed(output_->LastError());
  MP_DownloadProcess(percent, receivedOfTotal, timeLeft, speed, received);
}

// The partial file back as it was before this run (a segment file, or a file this run wrote
// from its first byte, is simply dropped).
bool curlShell::RestorePartial() {
  if (!output_) return true;
  // An old file waiting to be replaced stays as it is.
  if (output_->Waiting() || BunkatuCheck || from_ <= 0) return output_->Remove();
  return OutputLength() <= from_ || output_->Truncate(from_);
}

void curlShell::RefuseAnswer(int status) {
  mycURLTimer.reset();
  Close();
  if (!RestorePartial()) return MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
  MP_Error(ToInt(DownloadErrorCode::BadAnswer), status);
}

// A reset while curl appends to a partial file whose answer was not judged yet: what it
// appended may belong to another file, so the partial file goes back to what it was.
void curlShell::DropUncheckedResume() {
  if (BunkatuCheck || from_ <= 0 || answerJudged_ || !IsRunning() || !StartOK) return;
  Poll();
  Close();
  if (JudgeAnswer() != RangeAnswer::Fits) RestorePartial();
}

// A stop while curl writes a coded answer, or while it is decoded: coded bytes are no partial
// file to resume.
void curlShell::DropCodedPartial() {
  if (BunkatuCheck || !StartOK || DownloadItem.IsNil()) return;
  if (!decoding_) {
    if (!IsRunning() || !dumpedHeads_) return;
    Poll();
    const auto head = LastAnswer();
    if (!head || head->Status() != 200 || Coding(*head) == transfer::BodyDecoder::Coding::Identity)
      return;
    Close();
  }
  decoding_.reset();
  (void)DropWrongBody();
}

void curlShell::MarkAtStop() {
  if (BunkatuCheck || !StartOK || answerJudged_ || !dumpedHeads_ || !IsRunning()) return;
  Poll();
  const auto head = LastAnswer();
  const RangeAnswer answer = JudgeAnswer(head);
  if (answer == RangeAnswer::Fits || (answer == RangeAnswer::Whole && from_ < 0)) MarkPlain(*head);
}

void curlShell::MarkPlain(const transfer::ResponseHead& head) {
  if (BunkatuCheck || Coding(head) != transfer::BodyDecoder::Coding::Identity) return;
  mark_ = {.validator =
               from_ > 0 && !ifRange_.empty() ? ifRange_ : transfer::FileVersion::Of(head).Text()};
  // A working file is marked when it takes the name.
  if (output_ && !output_->Waiting() && output_->AtName())
    transfer::PartialMark::Set(DownloadItem, MarkSource(), mark_);
}

void curlShell::StartOver() {
  ifRange_.clear();
  mark_ = FreshMark();
  if (output_ && !output_->Waiting() && output_->AtName())
    transfer::PartialMark::Set(DownloadItem, MarkSource(), mark_);
  RunDownload(false);
}

bool curlShell::WebDownload() const {
  const std::string& url = !p_RedirectURL.empty() ? p_RedirectURL : GetURL;
  return pf::StartsWithText(url, "http://") || pf::StartsWithText(url, "https://");
}

bool curlShell::FtpDownload() const {
  return pf::StartsWithText(!p_RedirectURL.empty() ? p_RedirectURL : GetURL, "ftp://");
}

transfer::PartialMark::State curlShell::FreshMark() const {
  return {.plainBytes = WebDownload() ? 0 : -1, .remoteTime = ftpTime_, .remoteSize = ftpSize_};
}

// A file this run made for curl that never got a byte is no partial file to keep.
void curlShell::DropEmptyFile() {
  if (!createdEmpty_) return;
  createdEmpty_ = false;
  if (output_ && output_->AtName() && OutputLength() == 0 &&
      transfer::PartialMark::Owns(DownloadItem, MarkSource()))
    output_->Remove();
}

bool curlShell::ClaimFile() {
  transfer::PartialMark::Set(DownloadItem, MarkSource(), mark_);
  const uint64_t run = run_;
  if (auto handler = FileOpened) handler(*this, DownloadItem);
  return run == run_;
}

bool curlShell::OpenOutput(Way way, const std::string& mark) {
  output_ = std::make_unique<transfer::CurlOutputFile>();
  if (output_->Open(DownloadItem, way, mark)) return true;
  MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
  return false;
}

bool curlShell::CommitOutput() {
  if (!output_->Waiting()) return true;
  if (!output_->Commit(transfer::PartialMark::Value(MarkSource(), mark_))) {
    // Another file or a link took the name since the start, or the old file may not be
    // written: it is left as it was.
    OutputFailed(output_->LastError());
    return false;
  }
  return ClaimFile();
}

void curlShell::OutputFailed(int error) {
  mycURLTimer.reset();
  Close();
  MP_Error(ToInt(DownloadErrorCode::NoFile), 0,
           transfer::FileFailureText(DownloadErrorCode::NoFile, error), error);
}

int64_t curlShell::OutputLength() const {
  return output_ ? output_->Length() : -1;
}

// ---- The end of the download -----------------------------------------------------------------

void curlShell::DownloadEnd(const std::string& output) {
  mycURLTimer.reset();
  Close();
  // Asked before anything frees room: a commit empties the old file, and a pump frees what it
  // moved.
  const int writeFailure = output_ ? output_->WriteFailure() : 0;
  // What curl wrote reaches an old file that is overwritten.
  if (output_ && !output_->Pump()) return OutputFailed(output_->LastError());
  const auto head = dumpedHeads_ ? LastAnswer() : std::nullopt;
  RangeAnswered = BunkatuCheck && head && head->Status() == 206;
  const RangeAnswer answer = dumpedHeads_ ? JudgeAnswer(head) : RangeAnswer::Fits;
  if (answer == RangeAnswer::WrongRange) return RefuseAnswer(206);
  if (answer == RangeAnswer::Coded) return RefuseAnswer(0);
  if (answer == RangeAnswer::CodedRest) return StartOver();
  if (answer == RangeAnswer::OtherVersion) {
    if (!BunkatuCheck) return StartOver();
    Answered = transfer::FileVersion::Judgement::Other;
    return RefuseAnswer(head->Status());
  }
  if (answer == RangeAnswer::Whole && from_ > 0) {
    // The range was ignored, or the file changed since the part (If-Range). curl refuses to
    // append a whole file to a partial one (its exit 33): the file is fetched again from its
    // start, as the sockets rewrite it from byte 0.
    if (!BunkatuCheck && ExitCode() == 33) return StartOver();
    if (BunkatuCheck) {
      Answered = transfer::FileVersion::Judgement::Whole;
      return RefuseAnswer(200);
    }
  }
  // One redirect more than the hops left: curl stopped at the limit the sockets have.
  if (ExitCode() == 47) return MP_Error(ToInt(DownloadErrorCode::TooManyRedirects), 0);
  // The status the transfer ended with is judged as the sockets judge it.
  if (head) {
    const int status = head->Status();
    if (status >= 300 && status <= 309) return EndRedirect(*head);
    // "--fail" ended it (curl's exit 22) and wrote nothing. A 401 asks for credentials: ones
    // held back go with the same request once, as the sockets send them; sent ones failed.
    if (status == 401 && ExitCode() == 22) {
      if (AuthorizationPass.empty() || AuthorizationOption == 1)
        return MP_Error(ToInt(DownloadErrorCode::BasicAuthFailed), 0);
      AuthorizationOption = 1;
      return RunDownload(!BunkatuCheck && SameFileName == 0);
    }
    if (status == 416) return RangeRefused(*head, output);
    if (status >= 400 && ExitCode() == 22)
      return MP_Error(ToInt(transfer::CodeForStatus(status)), status);
    // What curl takes for success and the sockets do not: a 204 or another 2xx, a 416 to a
    // resume (curl's "already complete"). Its body is not the file.
    if (status != 200 && status != 206) {
      if (!DropWrongBody()) return MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
      return MP_Error(ToInt(status == 401 ? DownloadErrorCode::BasicAuthFailed
                                          : transfer::CodeForStatus(status)),
                      status);
    }
  }
  const auto coding = head ? Coding(*head) : transfer::BodyDecoder::Coding::Identity;
  const bool coded = coding != transfer::BodyDecoder::Coding::Identity;
  if (head && !answerJudged_ &&
      (answer == RangeAnswer::Fits || (answer == RangeAnswer::Whole && from_ < 0)))
    MarkPlain(*head);
  // An FTP part longer than the server's file (SIZE) never ends: again from byte 0.
  if (ExitCode() == 36 && resumeFrom_ > 0 && !BunkatuCheck) return StartOver();
  if (const auto code = transfer::CurlExitCode(ExitCode())) {
    // Coded bytes are no partial to resume: a cut coded answer starts again from byte 0.
    if (coded && !DropWrongBody()) return MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
    // A plain answer that has begun replaces an old file; one that failed before its first
    // byte leaves the old file as it was.
    const bool replacing = !coded && output_->Waiting() && OutputLength() > 0;
    if (replacing && !CommitOutput()) return;
    // The disk filled while the old file still took its room: it takes what came, and the rest
    // is asked for from there, so that the new file needs its room once, as on the sockets.
    if (replacing && writeFailure == ENOSPC && *code == DownloadErrorCode::NoFile &&
        !BunkatuCheck && head && head->Status() == 200 && WebDownload()) {
      ifRange_ = transfer::FileVersion::Of(*head).Text();
      return RunDownload(true);
    }
    // curl could not write into the file this shell holds: the file system tells why.
    if (*code == DownloadErrorCode::NoFile) {
      const std::string why = transfer::FileFailureText(*code, writeFailure);
      if (!why.empty()) return MP_Error(ToInt(*code), 0, why, writeFailure);
    }
    return MP_Error(ToInt(*code), 0, ExitReason(output));
  }
  if (output_->Waiting() && !CommitOutput()) return;
  // The name must still hold the file curl wrote: a link or another file put there since is
  // never taken for it.
  if (!output_->AtName())
    return MP_Error(ToInt(DownloadErrorCode::NoFile), 0, transfer::NameSwappedText());
  double length = static_cast<double>(OutputLength());
  // A file shorter than announced (a segment of another length than its range) is broken.
  // A coded file is whole when its coded stream is.
  double expected = -1;
  if (!BunkatuCheck) {
    expected = TotalFileSize > 0 ? TotalFileSize : -1;
    if (coding == transfer::BodyDecoder::Coding::Identity && expected > 0 && length < expected)
      return MP_Error(ToInt(DownloadErrorCode::SocketError), 0,
                      transfer::SocketFailureText(pf::kSocketLostConnection));
  } else {
    if (ID == 0)
      expected = SegmentSize + 1;
    else if (!FinalSegmentCheck)
      expected = SegmentSize;
    else if (TotalFileSize > 0)
      expected = TotalFileSize - StartFileSize;
    // A first segment answered with the whole file holds its range at the front.
    if (answer == RangeAnswer::Whole && expected >= 0 && length > expected) {
      if (!output_->Truncate(static_cast<int64_t>(expected)))
        return MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
      length = expected;
    }
    if (expected >= 0 && length != expected)
      return MP_Error(ToInt(DownloadErrorCode::SocketError), 0,
                      transfer::SocketFailureText(pf::kSocketLostConnection));
  }
  if (coding != transfer::BodyDecoder::Coding::Identity) {
    LastData = output;
    // A file this run made takes the decoded file at once; an old file is copied into.
    decoding_ = std::make_unique<transfer::FileDecoding>(
        DownloadItem, coding, output_->Overwrites(), output_->Descriptor());
    return DecodeStep();
  }
  Complete(output, length);
}

// curl saved the coded bytes as they came; they are decoded here with the sockets' decoder and
// bound, a block a loop turn. Coded bytes that did not decode are no partial file to resume.
void curlShell::DecodeStep() {
  using State = transfer::FileDecoding::State;
  const State state = decoding_->Step();
  if (state == State::Running) {
    pf::Post(
        pending_, [this] { DecodeStep(); }, "curlShell.Decode");
    return;
  }
  const double length = static_cast<double>(decoding_->DecodedLength());
  const int writeError = decoding_->WriteError();
  const pf::FileIdentity result = decoding_->Result();
  decoding_.reset();
  if (state == State::Done) {
    output_->Decoded(result.device, result.inode);
    return Complete(LastData, length);
  }
  // A link put at the name meanwhile is not ours to remove: only the file curl wrote goes.
  if (!StillAtName()) return;
  if (!output_->Remove() || state == State::Failed)
    return MP_Error(ToInt(DownloadErrorCode::NoFile), 0,
                    transfer::FileFailureText(DownloadErrorCode::NoFile, writeError), writeError);
  MP_Error(ToInt(DownloadErrorCode::BadAnswer), 0,
           state == State::TooLarge ? transfer::DecodedTooLargeText() : std::string());
}

// A 416 to a resume: complete when the partial is the whole file of the version it came from;
// a part cut short stays as it was, for a later resume.
void curlShell::RangeRefused(const transfer::ResponseHead& head, const std::string& output) {
  const double total = TotalFileSize > 0 ? TotalFileSize : -1;
  const bool resumed = !BunkatuCheck && from_ > 0;
  const int64_t length = head.RangeTotal();
  // The version the refusal is of: its own validator, else the probe's.
  const std::string own = transfer::FileVersion::Of(head).Text();
  const std::string now = !own.empty() ? own : probeValidator_;
  const bool known = resumed && !ifRange_.empty() && !now.empty();
  const bool same = known && transfer::FileVersion::SameText(now, ifRange_);
  const bool complete = resumed && head.RefusalMeansComplete(from_, total);
  if (!DropWrongBody()) return MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
  if (same && length == from_) {
    // The name must still hold the partial, as long as it was.
    if (!output_ || !output_->AtName() || OutputLength() != from_)
      return MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
    return Complete(output, static_cast<double>(from_));
  }
  // A part of another version, or one longer than the server's file, never ends; one the
  // refusal cannot be judged by (no length told, none known) may not either: the file is
  // fetched again from byte 0, once.
  if (resumed && ((known && !same) || (length >= 0 && length < from_) || (length < 0 && total < 0)))
    return StartOver();
  MP_Error(ToInt(complete ? DownloadErrorCode::SameFile : DownloadErrorCode::BadAnswer), 416);
}

// The body of an answer that is not the file goes; a partial file stays as it was, and so does
// an old file this run was to overwrite (the body never reached it).
bool curlShell::DropWrongBody() {
  return RestorePartial();
}

bool curlShell::StillAtName() {
  // Until the file is done the output knows its name; from then on (a new extension may
  // rename it) the file seen there then.
  const bool same = atName_.Known() ? pf::FileIdentity::At(DownloadItem).Same(atName_)
                    : output_       ? output_->AtName()
                                    : pf::FileIdentity::At(DownloadItem).Known();
  if (same) return true;
  MP_Error(ToInt(DownloadErrorCode::NoFile), 0, transfer::NameSwappedText());
  return false;
}

void curlShell::Complete(const std::string& output, double length) {
  // Nothing is set through a link put at the name since curl ended.
  if (!StillAtName()) return;
  atName_ = pf::FileIdentity::At(DownloadItem);
  if (!BunkatuCheck) {
    createdEmpty_ = false;
    const std::string name =
        FinalName(DownloadItem.Name(), SaveFileName, kakuchoshi, KakuchoshiCheck, KakuchoshiHogo);
    // Never over another file: a taken name leaves the file as curl wrote it.
    if (!name.empty() && name != DownloadItem.Name() &&
        !EntryExists(DownloadItem.Parent().Child(name)))
      DownloadItem.Rename(name);
    FileName = DownloadItem.Name();
  }
  if (ModifiedDateCheck && ModifiedDate) {
    DownloadItem.SetCreationDate(*ModifiedDate);
    DownloadItem.SetModificationDate(*ModifiedDate);
  }
  if (!CRCHash.empty()) {
    LastData = output;
    checkAnswer_ = std::make_unique<CheckAnswer>(*this, run_);
    CRCHashFileCheck = std::make_shared<transfer::FileCheck>();
    CRCHashFileCheck->p_curlShell = checkAnswer_.get();
    CRCHashFileCheck->MP_CheckStart(DownloadItem, CRCHash);
    return;
  }
  Finish(output, false, length);
}

// A redirect answer that curl did not follow (it sends cookies, which curl would hand to any
// host, or redirects are refused): its page is never the file. The hop is followed here, as
// the probe follows one, so credentials and cookies stay with their origin.
void curlShell::EndRedirect(const transfer::ResponseHead& head) {
  if (!RestorePartial()) return MP_Error(ToInt(DownloadErrorCode::NoFile), 0);
  const int status = head.Status();
  if (BunkatuCheck) return MP_Error(ToInt(DownloadErrorCode::BadAnswer), status);
  // A form answered with 301, 302 or 303 goes on as a GET of the target, as browsers do.
  if (status == 301 || status == 302 || status == 303) FormSendText.clear();
  StartOK = false;
  DownloadItem = {};
  output_.reset();
  createdEmpty_ = false;
  from_ = -1;
  const std::string target = RedirectHop(head, false);
  if (target.empty()) return;
  MP_DownloadStart(target, DownloadFolder, Proxy, ProxyPort, GetURL);
}

void curlShell::MP_Final(uint64_t run, transfer::HashAnswer answer) {
  if (run != run_ || !StartOK) return;
  // The check read the name: what it judged is the file only while the name holds it.
  if (!StillAtName()) return;
  if (answer == transfer::HashAnswer::Mismatch) {
    if (!DownloadItem.IsNil()) DownloadItem.Delete();
    return MP_Error(ToInt(DownloadErrorCode::HashMismatch), 0);
  }
  if (CRCHashFileCheck) CRCHashFileCheck->MP_Initialize();
  // An expected hash of no known kind leaves the file unverified, and kept.
  Finish(LastData, answer == transfer::HashAnswer::Match,
         static_cast<double>(DownloadItem.Length()));
}

void curlShell::Finish(const std::string& output, bool verified, double size) {
  // The last look before the file is told done.
  if (!StillAtName()) return;
  const pf::FolderItem folder = DownloadFolder;
  const pf::FolderItem done = BunkatuCheck ? pf::FolderItem() : DownloadItem;
  if (auto handler = Completed) handler(*this, output, verified, size, folder);
  // Complete: the mark goes once the report is taken, which records the end first; until
  // then a kill leaves the file as the item's own, found complete by its next try.
  if (!done.IsNil()) transfer::PartialMark::Clear(done);
}

std::string curlShell::FinalName(const std::string& current, const std::string& saveName,
                                 const std::string& extension, bool fixExtension,
                                 bool keepExtension) {
  const std::string s = saveName.empty() ? "" : http::SafePathComponent(saveName);
  if (!fixExtension) return s;
  const std::string t = pf::RightB(current, 5);
  const bool hasDot = t.find('.') != std::string::npos;
  if (hasDot && keepExtension) return s;
  if (hasDot && t.back() != '.') return s;
  return http::SafePathComponent((s.empty() ? current : s) + extension);
}

// ---- Header helpers --------------------------------------------------------------------------

std::string curlShell::MP_RegEX_Content_Disposition(const std::string& text) {
  return pf::ReplaceAll(text, "Content-Disposition:", "content-disposition:");
}

std::string curlShell::MP_RegEX_contentlength(const std::string& text) {
  return pf::ReplaceAll(text, "Content-Length:", "content-length:");
}

std::string curlShell::MP_RegEX_SetCookie(const std::string& text) {
  return pf::ReplaceAll(text, "Set-Cookie:", "set-cookie:");
}

std::string curlShell::MP_RegEX_ContentType(const std::string& text) {
  return pf::ReplaceAll(text, "Content-Type:", "content-type:");
}

void curlShell::MP_GMT(const std::string& text) {
  if (auto date = transfer::MP_GMT(text)) ModifiedDate = *date;
}

std::string curlShell::MP_URLListup2(const std::string& text) {
  const std::size_t at = text.find("http://");
  if (at == std::string::npos) return {};
  std::size_t i = at + 7;
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 128 || c == ' ' || c == '?' || c == 13 || c == 10 || c == 9 || c == 11 || c == 23 ||
        c == '"' || c == '\'' || c == '<' || c == '>' || c == '(' || c == ')' || c == ',')
      break;
  }
  return text.substr(at, i - at);
}
