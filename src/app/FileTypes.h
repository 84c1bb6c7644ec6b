#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/io/FolderItem.h"
#include "platform/ui/Dialogs.h"

// A named file type: windows accept dropped files, open dialogs filter and the transfer code
// creates files by the type's name.
struct FileType {
  std::string name;
  std::string extensions;  // each with its dot, separated by ";"; empty for none
  std::string macType;     // kept for the record; this desktop has no file type codes
  std::string macCreator;

  // The extensions one by one, in their order.
  std::vector<std::string> ExtensionList() const;
  // Whether a file of this name is of this type: by extension (letter case ignored); a type
  // without extensions matches any file when its type code is the wildcard "????", and no
  // file otherwise (those types name classic Mac files only).
  bool Matches(std::string_view fileName) const;
  // The filter an open or save dialog shows for this type (extensions without their dots).
  pf::DialogFileType DialogType() const;
};

// The six file types of the application, registered once at start-up.
namespace FileTypes {

extern pf::Ref<FileType> pTextPlain;   // "text/plain"
extern pf::Ref<FileType> pTextTtro;    // "text/ttro"
extern pf::Ref<FileType> pWwwMsie;     // "www/msie"
extern pf::Ref<FileType> pAll;         // "All"
extern pf::Ref<FileType> pSpecialAny;  // "special/any"
extern pf::Ref<FileType> pCrcText;     // "crc/text"

// Creates the six types in their order and registers them; again, it starts over.
void _InitFileTypes();
// Drops every registered type (the end of a run).
void MP_Release();

// The registered type of that name (letter case ignored), nil when none.
pf::Ref<FileType> Find(std::string_view name);
// Whether any of the named types takes the file.
bool Accepts(const std::vector<std::string>& typeNames, const pf::FolderItem& file);

}  // namespace FileTypes
