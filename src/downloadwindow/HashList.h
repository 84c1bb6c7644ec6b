#pragma once

#include <string>
#include <string_view>
#include <vector>

// CRC-32 and MD5 lists: "NAME" header lists (file name, separator, hash; line 2 shows the
// separator) and md5sum-style lists (hash, separator, file name).
namespace HashList {

enum class Kind { None, NameFirst, DigestFirst };

struct Recognised {
  Kind kind = Kind::None;
  std::string listText;   // the entries' text, with its own line ends
  std::string separator;  // "" when the list has no usable separator (it imports nothing)
};

// Decides by line 1 of a file whether it is a hash list: "NAME" first, or a first word of
// 32 hexadecimal digits.
Recognised Recognise(std::string_view fileText);

struct Entry {
  std::string name;
  std::string hash;
};

// The entries of a list text: it ends before "----------"; lines are cut at LF when there
// is any, else at CR (CR LF counts as CR); a final line end gives a last, empty entry.
std::vector<Entry> Entries(std::string_view listText, std::string_view separator, bool hashFirst);

// The text after the last "/" of a URL (the whole URL when it has none).
std::string LastField(std::string_view url);

}  // namespace HashList
