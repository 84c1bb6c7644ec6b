/*
 * Keeps a registry of named file types and tells which of them a file name fits. _InitFileTypes
 * fills the registry and the global references, which share the same objects; Find searches by
 * name, and Accepts tries Matches on the types it finds. Matching and the dialog filter both start
 * from ExtensionList. While the registry is empty, before _InitFileTypes or after MP_Release, Find
 * gives nil and Accepts false.
 */
#include "app/FileTypes.h"

#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"

std::vector<std::string> FileType::ExtensionList() const {
  std::vector<std::string> list;
  if (extensions.empty()) return list;
  const int64_t count = pf::CountFieldsB(extensions, ";");
  for (int64_t i = 1; i <= count; ++i) {
    std::string ext = pf::NthFieldB(extensions, ";", i);
    // Empty fields are dropped, so ".crc;;.md5" gives two entries; DialogType calls front() on
    // each entry and relies on this.
    if (!ext.empty()) list.push_back(std::move(ext));
  }
  return list;
}

bool FileType::Matches(std::string_view fileName) const {
  const std::vector<std::string> list = ExtensionList();
  if (list.empty()) return macType == "????";
  // The name must be longer than the extension: "a.txt" matches ".txt", but a file called just
  // ".txt" does not.
  for (const std::string& ext : list)
    if (fileName.size() > ext.size() && pf::EndsWithText(fileName, ext)) return true;
  return false;
}

pf::DialogFileType FileType::DialogType() const {
  pf::DialogFileType type{name, {}};
  for (const std::string& ext : ExtensionList())
    type.extensions.push_back(ext.front() == '.' ? ext.substr(1) : ext);
  return type;
}

namespace FileTypes {

pf::Ref<FileType> pTextPlain;
pf::Ref<FileType> pTextTtro;
pf::Ref<FileType> pWwwMsie;
pf::Ref<FileType> pAll;
pf::Ref<FileType> pSpecialAny;
pf::Ref<FileType> pCrcText;

namespace {

std::vector<pf::Ref<FileType>>& Registry() {
  static std::vector<pf::Ref<FileType>> registry;
  return registry;
}

pf::Ref<FileType> Register(std::string name, std::string extensions, std::string macType,
                           std::string macCreator) {
  auto type = pf::New<FileType>(
      FileType{std::move(name), std::move(extensions), std::move(macType), std::move(macCreator)});
  Registry().push_back(type);
  return type;
}

}  // namespace

void _InitFileTypes() {
  // Without this a second call would append six more types, and Find would still return the old
  // ones.
  Registry().clear();
  pTextPlain = Register("text/plain", ".asc;.ascii;.text;.txt", "TEXT", "****");
  pTextTtro = Register("text/ttro", ".txt", "ttro", "****");
  pWwwMsie = Register("www/msie", "", "WAFF", "****");
  pAll = Register("All", "", "????", "????");
  pSpecialAny = Register("special/any", "", "????", "????");
  pCrcText = Register("crc/text", ".crc;.md5", "????", "????");
}

void MP_Release() {
  Registry().clear();
  // The globals hold references of their own, so clearing the registry alone would leave the types
  // alive.
  for (auto* type : {&pTextPlain, &pTextTtro, &pWwwMsie, &pAll, &pSpecialAny, &pCrcText})
    type->Reset();
}

pf::Ref<FileType> Find(std::string_view name) {
  for (const auto& type : Registry())
    if (pf::TextEq(type->name, name)) return type;
  return nullptr;
}

bool Accepts(const std::vector<std::string>& typeNames, const pf::FolderItem& file) {
  if (file.IsNil()) return false;
  const std::string fileName = file.Name();
  // A name that is not registered is passed over, and the remaining names are still tried.
  for (const std::string& name : typeNames)
    if (pf::Ref<FileType> type = Find(name); type && type->Matches(fileName)) return true;
  return false;
}

}  // namespace FileTypes
