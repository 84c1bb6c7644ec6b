#pragma once

#include <string>
#include <string_view>

#include "platform/io/FolderItem.h"
#include "transfer/DownloadErrorCode.h"

namespace transfer {

// The name a single download asks to save under before its answer: a forced name as one safe
// path component, else the guess from the request path (query included, never the fragment).
// "" when nothing usable is left. The sockets and the curl back end name files by it.
// `serverChosen`: the path is where a server's redirect led, so its name is the server's and
// gets no leading dot (http::SafeServerName); a forced name and the user's own URL keep theirs.
std::string RequestedName(std::string_view saveName, std::string_view requestPath,
                          bool serverChosen = false);

// What a single download does with the entry of its folder that has its file's name, by the
// same-name policy (0 resume, 1 do not download, 2 overwrite, 3 add a number; any other
// value overwrites). A symbolic link (dangling or not), a folder or any other entry that is
// no regular file is never followed, written through or replaced: policy 1 refuses it as a
// taken name, 0 and 3 save beside it under a numbered name, the others refuse it with code 4.
// Under policy 0 another regular file as long as `serverLength` (the length the server gives,
// -1 when unknown) is the file already fetched: refused with code 6, nothing written.
struct SaveTarget {
  enum class Step {
    Create,     // nothing has the name: a new file is made
    Continue,   // written on from its end: this URL's own partial file, or an empty one
    Overwrite,  // someone else's file, replaced once new data is ready
    Refuse,     // nothing is written; `refusal` says why
  };
  Step step = Step::Create;
  std::string name;  // the file's name in the folder: the one asked for, or a numbered one
  DownloadErrorCode refusal = DownloadErrorCode::NoFile;
};

// The decision for `name` in `folder` for the download of `url`. `ownPartial`: the owner knows
// the file as this item's partial one, marked or not (a retry goes on with it whatever the
// policy). A regular file whose mark names `url` is its own as well, unless it is overwritten.
SaveTarget DecideSaveTarget(const pf::FolderItem& folder, const std::string& name, int policy,
                            const std::string& url, bool ownPartial = false,
                            double serverLength = -1);

// Whether `length` bytes (-1 unknown: yes) fit on the file system of `old` once `old`, a file
// to be overwritten in place, is emptied: checked before it is touched, so that an answer that
// cannot fit leaves the old file as it was.
bool OverwriteFits(const pf::FolderItem& old, double length);

}  // namespace transfer
