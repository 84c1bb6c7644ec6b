#pragma once

#include <string>
#include <string_view>
#include <vector>

// One custom header set: 17 fields joined by Chr(1) (name; seven pairs of use flag and
// header line; the extra text's flag and the extra text, lines joined by CR LF).
namespace HeaderSetRecord {

inline constexpr int kFields = 17;

// Field n (from 1); "" past the record's end.
std::string Field(std::string_view record, int n);

// A field typed by the user made safe for the record: no Chr(1) or Chr(2), and no line end
// except, in the extra text (`multiLine`), CR LF between lines (CR, LF and CR LF all count
// as one line end).
std::string Clean(std::string_view text, bool multiLine);

// Writes the sets to "CustomHeader" in the preference folder, atomically and owner-only,
// after putting the built-in default set at position 0; CR LF inside a set becomes Chr(2).
// False when nothing could be written (the old file is then intact), a locked folder too.
bool Save(std::vector<std::string>& sets);

}  // namespace HeaderSetRecord
