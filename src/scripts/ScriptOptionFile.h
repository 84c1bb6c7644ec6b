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

// What a window has put in its dictionary since it last saved, by folded key
// (pf::FoldAsciiCase): the values its user edited, and the values it stored only because its
// panel showed them (a script's defaults, or what the window read earlier) beside an edit.
struct Edits {
  std::set<std::string> edited;
  std::set<std::string> shown;
};

// The save of a window that edits options beside other windows: re-reads the file, lays over
// it the window's edited entries, and its shown entries only where the file holds no value,
// writes the result and makes it the window's dictionary, so no window drops what another
// wrote in between. On success `edits` is emptied (the file holds them now); false when the
// file could not be written, and then the dictionary and `edits` stay as they were.
bool WriteOver(Options& options, Edits& edits);

// The text a value is stored as: without CR and LF.
std::string StoredValue(std::string_view value);

}  // namespace ScriptOptionFile
