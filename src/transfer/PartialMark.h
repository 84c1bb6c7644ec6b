#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io/FolderItem.h"

// An unfinished download names its item's URL (as handed over, never where a redirect led) in
// an extended attribute of its file, beside the comment, until the file is complete. A later
// try of the same item (a retry, or the queue started again after a crash) goes on with it; a file
// of the same name without the mark, or with another URL's, belongs to someone else and is never
// appended to. After the URL the mark may say how far the bytes are the file's (what follows may
// be coded or not yet judged) and hold the validator of the answer that began the file; each
// field follows a NUL, so a mark of the URL alone is one of an older run, whole and without a
// validator. A text field that could not stand in a request header (a line break, a control
// byte, too long) is dropped, when the mark is written and when it is read: an attribute is
// anyone's to write (a file copied with its attributes).
//
// Where the file system keeps no attributes (ENOTSUP: vfat, exfat, ramfs, some network file
// systems) no file carries the mark: a partial file or segment folder is then the URL's own
// only when this run made it (the run keeps a list of them); any other is someone else's. A
// later run saves beside the partial file.
namespace transfer::PartialMark {

inline constexpr std::string_view kAttribute = "user.quorvin.partial";

// What the mark says of the file besides whose it is.
struct State {
  // Only so many first bytes are the file's; what follows is coded, or was written before its
  // answer was judged. -1: all of them.
  int64_t plainBytes = -1;
  // The strong ETag, else the Last-Modified, of the answer that began the file; "" none.
  std::string validator = "";
  // FTP has no validator: the file's modification time (MDTM, as curl tells it) and size
  // (SIZE) when the partial began stand for one. "" and -1: not told.
  std::string remoteTime = "";
  int64_t remoteSize = -1;
  friend bool operator==(const State&, const State&) = default;
};

// Marks `file` as the unfinished download of `url`, stored without user info. A link is
// never marked. False where the file system refuses the attribute; where it keeps none, the
// file is then this run's own for `url` until it is cleared or replaced.
bool Set(const pf::FolderItem& file, const std::string& url, const State& state = {});
// The attribute's value that Set gives a file for `url`: for a file made with its mark before
// it has its name. "" when `url` names nothing.
std::string Value(const std::string& url, const State& state = {});
// The mark's state where it names `url` (as Owns), else nullopt.
std::optional<State> Read(const pf::FolderItem& file, const std::string& url);
// How much of `file` a resume goes on from: its plain bytes (all of it where the mark limits
// none), or none when they are more than `serverLength` (the whole file's; -1 unknown), as a
// part longer than the file never ends.
int64_t ResumableLength(const pf::FolderItem& file, const State& state, int64_t serverLength);
// The file is complete (or gone): the mark goes.
void Clear(const pf::FolderItem& file);
// A regular file, not a link, whose mark names `url` (compared without user info).
bool Owns(const pf::FolderItem& file, const std::string& url);

// Whether the segment folder `folder` may take the segments of `url`: made now (and marked),
// marked for `url` before, or made by this run for `url` where no mark can be kept. Another
// URL's folder, an unmarked one, a link or a file is not. `validator`: the file's now (""
// unknown); a folder marked with another one holds segments of another version of the file,
// which go before it is marked anew.
bool ClaimFolder(const pf::FolderItem& folder, const std::string& url,
                 const std::string& validator = "");

// A numbered form of `name` ("a.bin" -> "a1.bin", "a2.bin"…) for `folder`: the first free one,
// unless one taken before it is `url`'s own partial file, which is then answered with `own`.
// An empty name when every number up to 9999 is taken by others. A link counts as taken.
struct Numbered {
  std::string name;
  bool own = false;
  friend bool operator==(const Numbered&, const Numbered&) = default;
};
Numbered NumberedName(const pf::FolderItem& folder, const std::string& name,
                      const std::string& url);

}  // namespace transfer::PartialMark
