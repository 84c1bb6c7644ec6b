/*
 * Fills the settings record at start-up, either from the settings file or with first-run values.
 * MP_PrefRead tests the folder lock, makes the folder ready, reads the file whole, and lets the
 * version lines decide whether its values are used. Each path that loads nothing ends in
 * SetFirstRunValues and DefaultDownloadFolder. Problems the user should hear of come back in the
 * result, while file and folder failures are thrown.
 */
#include "prefs/PrefRead.h"

#include <system_error>

#include "platform/io/BinaryStream.h"
#include "platform/io/StandardFolder.h"
#include "prefs/LineText.h"
#include "prefs/PrefFile.h"
#include "prefs/PreferenceFolder.h"

namespace prefs {

namespace {

[[noreturn]] void Fail(int error, const char* what) {
  // An error code of 0 would mean success to whoever catches this, so it is replaced by EIO.
  throw std::system_error(error ? error : EIO, std::generic_category(), what);
}

pf::FolderItem MakeFolder(const pf::FolderItem& folder) {
  // An existing folder is accepted as it is; creation is tried only when there is none.
  if (!folder.Directory() && !folder.CreateAsFolder())
    Fail(folder.LastErrorCode(), "cannot create the download folder");
  return folder;
}

// The whole settings file, or throws: a read that fails or comes up short must never pass
// for a short file, whose missing lines would read as zeros and be saved at the next quit.
std::string ReadSettingsFile(const pf::FolderItem& file) {
  int error = 0;
  std::unique_ptr<pf::BinaryStream> stream = pf::BinaryStream::Open(file, false, &error);
  if (!stream) Fail(error, "cannot open the settings file");
  const int64_t length = stream->Length();
  // Checked before ReadAll, so an oversized file is refused without being loaded into memory.
  if (length < 0 || length > kMaxSettingsFileBytes) Fail(EFBIG, "the settings file is too large");
  std::string bytes = stream->ReadAll();
  if (stream->LastErrorCode() != 0) Fail(stream->LastErrorCode(), "cannot read the settings file");
  if (static_cast<int64_t>(bytes.size()) != length) Fail(EIO, "short read of the settings file");
  stream->Close();
  return bytes;
}

}  // namespace

void SetFirstRunValues(prefa& pref, bool osCheck) {
  pref.bunkatuDL = 1;
  pref.RefererSet = 1;
  pref.ProxyPort = 80;
  pref.MaxDownload = 2;
  pref.ExTimeOut = 30;
  pref.ExRetry = 3;
  pref.Retry = 5;
  pref.ReTryTimerTicks = 5000;
  pref.TimeOut = 30;
  pref.Referer = "Server";
  pref.DownloadBufferSize = 32.0;
  pref.DownloadwindowMkeika = 1;
  pref.URLEncodeCheck = 1;
  pref.ErrorLogCheck = 1;
  pref.URLListSave = 1;
  pref.Renbantenkai = 1;
  pref.GuessFileName = 1;
  pref.ListEndRetry = 1;
  pref.LimitSpeed = "100";
  pref.UserAgentCheck = 1;
  pref.UserAgent = "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)";
  pref.KakuchoshiSuisoku = 1;
  // Chofuku and HTTPlink have no line in ForEachPrefLine, so ReadPrefValues never sets them.
  pref.Chofuku = 1;
  pref.HTTPlink = 1;
  pref.HrefCheck = 1;
  pref.SrcCheck = 1;
  pref.HTTP11Connection = 1;
  pref.URLTranslation = 1;
  pref.URLTranslationTiming = 1;
  pref.Log_kiroku = 1;
  pref.KakuchoshiHogo = 1;
  pref.cURLengine = 0;
  if (!osCheck) pref.DefaultBrowser = 1;
}

std::string DefaultDownloadFolder() {
  pf::FolderItem documents = pf::StandardFolder::Documents();
  if (!documents.Directory() && !documents.CreateAsFolderRecursive())
    Fail(documents.LastErrorCode(), "cannot create the Documents folder");
  // The inner call runs first, so the parent exists before its child is created.
  pf::FolderItem downloads =
      MakeFolder(MakeFolder(documents.Child("Quorvin")).Child("Quorvin Downloads"));
  return downloads.AbsolutePath();
}

PrefReadResult MP_PrefRead(bool osCheck, prefa& pref) {
  PrefReadResult result;
  pf::FolderItem folder = PreferenceFolder::Find();
  // Tested before Ensure, which may create the folder or change its access bits. A lock only sets
  // the flag and the message; the load below still runs.
  if (PreferenceFolder::IsLocked(folder)) {
    result.messages.push_back(PrefMessage::StartupError);
    result.quitRequested = true;
  }
  folder = PreferenceFolder::Ensure();

  pf::FolderItem file = folder.Child(kPrefFileName);
  if (file.Exists()) {
    std::vector<std::string> lines = SplitLines(ReadSettingsFile(file));
    auto line = [&lines](size_t i) {
      return i < lines.size() ? std::string_view(lines[i]) : std::string_view();
    };
    // A refused file leaves the record untouched and falls through to the first-run values. An
    // empty file ends there too: its missing first line counts as version 0, which is too old.
    switch (CheckPrefVersion(line(0), line(1))) {
      case PrefVersion::TooNew:
        result.messages.push_back(PrefMessage::NewSettingsFile);
        break;
      case PrefVersion::TooOld:
        break;
      case PrefVersion::Accepted:
        ReadPrefValues(lines, pref);
        result.loaded = true;
        break;
    }
  }

  // Set on both paths, because this field is not in the line table and no file can supply it.
  pref.BunkatsuMaeCheck = 1;
  if (!result.loaded) {
    SetFirstRunValues(pref, osCheck);
    // Comes after SetFirstRunValues, so if this throws the record has its defaults but no new
    // download folder.
    pref.DLFolder = DefaultDownloadFolder();
  }
  return result;
}

}  // namespace prefs
