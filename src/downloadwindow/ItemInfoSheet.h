#pragma once

#include <array>
#include <string>

#include "app/WindowMaker.h"
#include "app/win_window.h"
#include "downloadwindow/ItemStore.h"

class DownloadWindow;

// The item settings window as the download window sees it. Its class lives above this
// library and puts itself in through SetFactory; without it nothing opens.
class ItemInfoSheet : public win_window, public WindowMaker<ItemInfoSheet> {
 public:
  // The merged text of each field, by field number (only the merged fields are used).
  using Merged = std::array<std::string, ItemStore::kFieldCount>;

  // Fills a sheet just shown over `owner`. With `currentItem` the sheet edits the owner's
  // current item `itemKey` (the key it had when the sheet opened); otherwise the queue rows
  // selected when "設定" is pressed.
  virtual void MP_FillSheet(DownloadWindow& owner, const Merged& merged, bool currentItem,
                            const std::string& itemKey) = 0;
};
