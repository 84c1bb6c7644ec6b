#pragma once

#include <string>
#include <string_view>

#include "platform/io/FolderItem.h"

namespace pf {
class ListBox;
class Window;
}  // namespace pf

// Actions on files that the transfer code and the list windows ask for.
namespace myglobal {

// Sets the file's comment (the extended attribute user.xdg.comment, where file managers
// look) to the text, without the "user:password@" of any URL in it. A nil file gives the
// error-log line "System Error - MG_Comment"; a file system that refuses the attribute
// leaves no trace.
void MG_Comment(const pf::FolderItem& file, std::string_view text);

// Opens the file or application at an absolute path as the desktop would: an executable
// file is started, anything else goes to the desktop's opener. An empty path or one that
// does not resolve does nothing.
void MG_AppLaunch(const std::string& path);
// Shows a folder in the desktop's file manager (xdg-open); an alert says so when there is no
// opener to ask.
void MG_OpenFolder(const std::string& path);

// Asks for a file name in a Save dialog ("URLリスト保存", "名称未設定.txt", opening at the
// Documents folder), attached to
// `window`, and replaces that file with the first column of every row of `list`, one per
// line. Nothing happens for an empty list or a cancelled dialog; a file that cannot be
// written keeps its old content and shows "Error<MG_hozon>".
void MG_hozon(pf::ListBox& list, pf::Window* window);

}  // namespace myglobal
