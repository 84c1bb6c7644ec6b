#pragma once

#include <optional>
#include <string>
#include <vector>

#include "downloadwindow/ItemRecords.h"

// What the item settings sheet's controls hold when "設定" is pressed, and the rule that
// writes them into one item. "---" (the items differed) leaves the item's value as it was
// and is never stored as a value itself.
struct SheetValues {
  std::string url;        // #0; "*" + text appends to the stored URL
  std::string referer;    // #7; for the current item "*" + text extends an http referer
  std::string userAgent;  // #8
  std::string id, pass;   // #9 with mode, the send-mode row (-1 = none)
  int mode = -1;
  std::string proxy;                 // #10
  std::string downloadFolder;        // #11 (the sheet's property)
  std::string downloadSize;          // #12
  std::string timeOut;               // #13
  std::vector<std::string> cookies;  // #15, one per row
  std::string redirectCheck;         // #16: the property; "---" keeps
  bool redirectTicked = false;
  std::string crcHash;            // #17
  std::string directoryDownload;  // #19: the property; "---" keeps
  int directoryRow = -1;
  std::string saveFileName;  // #20
  std::string bufferSize;    // #21
  std::string sameFileName;  // #22: the property; "---" keeps
  int sameFileRow = -1;
  std::string postText;  // #23, written only while ticked
  bool postTicked = false;
  std::string comment;  // #24

  // Writes the values into the item `itemKey` (fields 0, 7 to 13, 15 to 17, 19 to 24, in
  // that order). Answers the item's new URL when field 0 was written.
  std::optional<std::string> ApplyTo(ItemRecords& store,
                                     const std::string& itemKey, bool currentItem) const;
};
