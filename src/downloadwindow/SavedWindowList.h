#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "downloadwindow/ItemRecords.h"

// The text of a saved window list: six lines of window state, twenty reserved lines, the
// current item and one line per queue row. An item line is the 25 fields of an item's record,
// each followed by the bytes 00 01.
//
// A value may hold CR, LF or NUL (a comment is typed in a text area; a cookie comes from a
// server): those would split the line or end a field early, so they are written as 00 03,
// 00 04 and 00 05. Files of earlier versions hold no such pair and read back unchanged.
struct SavedWindowList {
  static constexpr int kFieldCount = ItemRecords::kFieldCount;
  static constexpr int kReservedLines = 20;
  static constexpr std::string_view kFileNamePrefix = "SDLlist_";

  int32_t top = 0;
  int32_t left = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t splitBox = 0;  // 1 ticked, 0 unticked; other numbers leave the box alone
  int32_t curlBox = 0;
  std::string current;             // item line of the current item ("" none)
  std::vector<std::string> queue;  // item lines, top row first

  // The whole file; every line ends with LF.
  std::string Text() const;
  // Reads CR, LF and CR LF line ends; missing lines read as empty.
  static SavedWindowList Parse(std::string_view text);
  // The same with the queue's lines left in `text`: `queueLines` views them, `queue` stays
  // empty, so a long list is not held twice.
  static SavedWindowList Parse(std::string_view text, std::vector<std::string_view>& queueLines);

  // The item line of `key` in `store` (absent fields contribute only their end mark).
  static std::string ItemLine(const ItemRecords& store, std::string_view key);
  // The 25 fields of an item line, escapes undone; pieces after the 25th are ignored.
  static std::array<std::string, kFieldCount> Fields(std::string_view line);

  static std::string Escape(std::string_view value);
  static std::string Unescape(std::string_view value);
  // The number a line begins with ("-" allowed), 0 when none; held within Int32.
  static int32_t Number(std::string_view line);
};
