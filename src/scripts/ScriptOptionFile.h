#pragma once

#include <set>
#include <string>
#include <string_view>

#include "platform/core/Dictionary.h"

// The stored option values of the URL-translation scripts: "ScriptURLTranslation" in the
// preference folder, one record of three lines (key, value, an empty line) per value.
namespace ScriptOptionFile {

using Options = pf::DictionaryOf<std::string>;

inline constexpr std::string_view kFileName = "ScriptURLTranslation";

// The key of one stored value: the script's file name, the kind letter ('P', 'C' or 'T')
// and the slot digit, with nothing between.
std::string Key(std::string_view scriptFile, char kind, int slot);

// Adds the records of the file to `options` (a later record of a key wins); entries the file
// does not hold stay. A missing or unreadable file adds nothing; a last record without its
// third line is dropped.
void ReadInto(Options& options);

// Rewrites the file from `options`, owner-only (a text option may be a password) and
// atomically. Line ends are taken out of keys and values so no record can shift the ones
// after it. False when the file could not be written; the old file then stays.
bool Write(const Options& options);

// The save of a window that edits options beside other windows: re-reads the file, lays over
// it only the entries of `options` whose keys (folded by pf::FoldAsciiCase) are in `changed`,
// writes the result and makes it the window's dictionary, so no window drops what another
// wrote in between. False when the file could not be written.
bool WriteOver(Options& options, const std::set<std::string>& changed);

// The text a value is stored as: without CR and LF.
std::string StoredValue(std::string_view value);

}  // namespace ScriptOptionFile
