#include "scripts/ScriptLoader.h"

#include <optional>
#include <string>

#include "app/App.h"
#include "app/LogModule.h"
#include "platform/io/BinaryStream.h"
#include "prefs/Pref.h"
#include "scripts/FolderScriptLookup.h"
#include "scripts/ScriptFolder.h"
#include "scripts/ScriptHeader.h"
#include "scripts/ScriptOptionGuard.h"
#include "scripts/ScriptStage.h"

namespace {

// The whole file as stored, its byte-order mark dropped; nullopt when it cannot be read.
std::optional<std::string> ReadScript(const pf::FolderItem& file) {
  std::unique_ptr<pf::BinaryStream> stream = pf::BinaryStream::Open(file);
  if (!stream) return std::nullopt;
  std::string text = stream->ReadAll();
  if (stream->LastErrorCode() != 0) return std::nullopt;
  stream->Close();
  return App::MP_BOMdelete(text);
}

// The script files of a kind's folder in listing order.
std::vector<pf::FolderItem> ScriptFiles(std::string_view kind) {
  std::vector<pf::FolderItem> files;
  const pf::FolderItem folder = ScriptFolder::Ensure(kind);
  if (folder.IsNil()) return files;
  // Count() takes one snapshot of the listing that Item() then indexes.
  const int count = folder.Count();
  for (int i = 1; i <= count; ++i) {
    pf::FolderItem item = folder.Item(i);
    if (ScriptHeader::IsScriptFileName(item.Name()) && item.Exists()) files.push_back(item);
  }
  return files;
}

void ReadKind(std::string_view kind, std::vector<std::string>& scripts) {
  for (const pf::FolderItem& file : ScriptFiles(kind)) {
    // Nothing is reported: this runs before the preferences switch the error log on.
    if (std::optional<std::string> text = ReadScript(file)) scripts.push_back(std::move(*text));
  }
}

}  // namespace

namespace ScriptLoader {

void MP_ScriptRead(ScriptOptionFile::Options& options, prefa& pref) {
  MP_ScriptReadDLtouroku(pref);
  MP_ScriptReadDLFolder(pref);
  MP_ScriptReadReferer(pref);
  MP_ScriptURLTranslationPrefRead(options);
  MP_ScriptReadURLTranslation(options, pref);
}

void MP_ScriptReadDLtouroku(prefa& pref) {
  ReadKind(ScriptFolder::kRegistration, pref.ScriptDLtouroku);
}

void MP_ScriptReadDLFolder(prefa& pref) {
  ReadKind(ScriptFolder::kDownloadFolder, pref.ScriptDLFolder);
}

void MP_ScriptReadReferer(prefa& pref) {
  ReadKind(ScriptFolder::kReferer, pref.ScriptReferer);
}

void MP_ScriptURLTranslationPrefRead(ScriptOptionFile::Options& options) {
  options.Clear();
  ScriptOptionFile::ReadInto(options);
}

void MP_ScriptReadURLTranslation(const ScriptOptionFile::Options& options, prefa& pref) {
  pref.ScriptURLTranslation.clear();
  for (const pf::FolderItem& file : ScriptFiles(ScriptFolder::kURLTranslation)) {
    std::optional<std::string> text = ReadScript(file);
    if (!text) {
      LogModule::MG_ErrorLogPrint(kURLTranslationLoadError);
      continue;
    }
    const std::string name = file.Name();
    const std::vector<std::string> stages = ScriptStage::Cut(*text);
    const ScriptOptionGuard guard(name, options);
    std::vector<std::string> row(ScriptStage::kMaxStages + 1);
    row[0] = name;
    for (size_t k = 1; k <= stages.size() && k < row.size(); ++k) {
      row[k] = guard.Apply(stages[k - 1]);
    }
    pref.ScriptURLTranslation.push_back(std::move(row));
    // The eleventh stage has no column; the file keeps its first ten and the rest still load.
    if (stages.size() > static_cast<size_t>(ScriptStage::kMaxStages)) {
      LogModule::MG_ErrorLogPrint(kURLTranslationLoadError);
    }
  }
}

void ReloadURLTranslation() {
  App* app = App::Get();
  if (!app) return;
  MP_ScriptURLTranslationPrefRead(app->p_URLTranslationOption);
  MP_ScriptReadURLTranslation(app->p_URLTranslationOption, myglobal::Pref);
}

void Install() {
  App::Hooks().scriptRead = [](App& app) {
    MP_ScriptRead(app.p_URLTranslationOption, myglobal::Pref);
  };
  FolderScriptLookup::Install();
}

}  // namespace ScriptLoader
