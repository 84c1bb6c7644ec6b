/*
 * Loads the request header sets from the preference folder and copies the selected one into the
 * preferences. MG_CustomHeaderSet drives it: read the file, parse it into p_CustomHeader, then
 * apply one set to the eight slots. Parsing never gives an empty list, so a missing or empty file
 * leads to the built-in set.
 */
#include "http/CustomHeader.h"

#include "platform/core/MsgBox.h"
#include "platform/io/BinaryStream.h"
#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"
#include "platform/text/Numbers.h"
#include "prefs/Pref.h"
#include "prefs/PreferenceFolder.h"

namespace myglobal {

// A name, then eight pairs of flag and text, the last text empty. The "Accept" texts need a
// literal of their own: written straight after \x01, their letters A, c, c and e would be read as
// more hex digits.
const std::string_view kDefaultHeaderSet =
    "\xE3\x83\x87\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x88"  // デフォルト
    "\x01"
    "1\x01User-Agent: [ User Setting ]"
    "\x01"
    "1\x01Referer: [ User Setting ]"
    "\x01"
    "1\x01"
    "Accept: */*"
    "\x01"
    "1\x01"
    "Accept-Language: ja,en-us"
    "\x01"
    "0\x01"
    "Accept-Encoding: gzip,deflate"
    "\x01"
    "0\x01"
    "Accept-Charset: ISO-8859-1,utf-8"
    "\x01"
    "0\x01Pragma: no-cache"
    "\x01"
    "0\x01";

std::vector<std::string> p_CustomHeader;

namespace {

LockedFolderHandler& LockedHandler() {
  // A local static is built on first use, so a handler can be installed even during the start-up
  // of other globals.
  static LockedFolderHandler handler;
  return handler;
}

}  // namespace

std::vector<std::string> MG_CustomHeaderParse(std::string_view bytes) {
  std::vector<std::string> sets;
  while (!bytes.empty()) {
    size_t end = bytes.find_first_of("\r\n");
    std::string_view line = bytes.substr(0, end);
    if (end == std::string_view::npos) {
      bytes = {};
    } else {
      bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
      bytes.remove_prefix(end + (crlf ? 2 : 1));
    }
    if (line.empty()) continue;
    // Chr(2) is replaced only after the lines are split; done earlier, the new CR LF would cut a
    // set in two.
    sets.push_back(pf::ReplaceAllB(line, "\x02", "\r\n"));
  }
  if (sets.empty()) sets.emplace_back(kDefaultHeaderSet);
  return sets;
}

void MG_CustomHeaderApply(const std::vector<std::string>& sets, int select, HeaderSlots& slots) {
  if (select < 0 || static_cast<size_t>(select) >= sets.size()) return;
  const std::string& set = sets[static_cast<size_t>(select)];
  for (int k = 0; k < 8; ++k) {
    slots.header[k] = pf::NthFieldB(set, "\x01", 3 + 2 * k);
    slots.use[k] = pf::ValInt32(pf::NthFieldB(set, "\x01", 2 + 2 * k));
  }
}

LockedFolderHandler SetLockedFolderHandler(LockedFolderHandler handler) {
  LockedFolderHandler previous = std::move(LockedHandler());
  LockedHandler() = std::move(handler);
  return previous;
}

void MG_CustomHeaderRead(std::vector<std::string>& list) {
  list.clear();
  // Checked before Ensure and Create below, so nothing is created in a locked folder.
  if (prefs::PreferenceFolder::IsLocked(prefs::PreferenceFolder::Find())) {
    if (LockedHandler())
      LockedHandler()();
    else
      pf::MsgBox(std::string(kStartupErrorText));
    list.emplace_back(kDefaultHeaderSet);
    return;
  }
  std::string bytes;
  pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  if (folder) {
    pf::FolderItem file = folder.Child(kCustomHeaderFileName);
    if (!file.Exists()) pf::BinaryStream::Create(file, /*ownerOnly=*/true);
    if (auto stream = pf::BinaryStream::Open(file)) bytes = stream->ReadAll();
  }
  // Without a folder or a stream, bytes is still empty and the list becomes the default set.
  list = MG_CustomHeaderParse(bytes);
}

void MG_CustomHeaderSet() {
  MG_CustomHeaderRead(p_CustomHeader);
  // Starts from the current preferences, so a selection out of range writes the same values back.
  HeaderSlots slots{Pref.CustomHeader, Pref.CustomHeaderUse};
  MG_CustomHeaderApply(p_CustomHeader, Pref.CustomHeaderSelect, slots);
  Pref.CustomHeader = slots.header;
  Pref.CustomHeaderUse = slots.use;
}

}  // namespace myglobal
