// Item settings from the download window: the merge of the edited items' fields, the
// settings button's menu (the preferences, or the sheet for the current item) and the
// sheet for the selected queue rows.

#include "app/KankyouBase.h"
#include "app/S_Menu.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemInfoSheet.h"
#include "downloadwindow/ItemMerge.h"
#include "downloadwindow/ItemStore.h"

std::string DownloadWindow::MP_ItemChofukuCheck(const std::string& earlier, int32_t n,
                                                const std::string& key) {
  if (!p_ListInfo) return earlier;
  return ItemMerge::Fold(earlier, n, key, *p_ListInfo, ListBox1->SelCount(), myglobal::Pref);
}

void DownloadWindow::MP_ItemInfoOpen(const std::array<std::string, 25>& merged, bool currentItem,
                                     const std::string& key) {
  p_ItemInfoWindow = nullptr;
  pf::Ref<ItemInfoSheet> sheet = ItemInfoSheet::New();
  if (!sheet) return;
  p_ItemInfoWindow = sheet;
  sheet->Hide();
  sheet->ShowWithin(*this);
  sheet->MP_FillSheet(*this, merged, currentItem, key);
}

void DownloadWindow::MP_SelectItemInfo() {
  if (!p_ListInfo || ListBox1->SelCount() == 0) return;
  ItemInfoSheet::Merged merged{};
  const int rows = ListBox1->ListCount();
  for (int r = 0; r < rows && r < ListBox1->ListCount(); ++r) {
    if (!ListBox1->Selected(r)) continue;
    const std::string key = ListBox1->Cell(r, 1);
    // A record without its lock field counts as unlocked.
    if (p_ListInfo->Lookup(ItemStore::Key(key, 4), std::string()) == "1") continue;
    for (int n : ItemMerge::kFields) merged[n] = MP_ItemChofukuCheck(merged[n], n, key);
  }
  MP_ItemInfoOpen(merged, false, std::string());
}

bool DownloadWindow::_menu_ItemInfo_Action() {
  MP_SelectItemInfo();
  return true;
}

void DownloadWindow::BevelButton2_Open(pf::BevelButton& button) {
  button.DeleteAllRows();
  button.AddRow(S_Menu::Preference());
  button.AddRow(S_Menu::IndividualPreference());
}

void DownloadWindow::BevelButton2_Action(pf::BevelButton& button) {
  const int chosen = button.MenuValue();
  if (chosen == 0) {
    KankyouBase::Shared()->Show();
  } else if (chosen == 1 && p_ListInfo && !EditField1->Text().empty()) {
    std::string key = p_StageIndex;
    if (!p_ListInfo->HasKey(ItemStore::Key(key, 0))) {
      // A typed URL, or one from the history, becomes an item first.
      const std::string url = EditField1->Text();
      EditField1->SetText("");
      MP_AddDownloadItem(url, "", "", "", "");
      key = p_StageIndex;
    }
    p_ListInfo->Value(ItemStore::Key(key, 0), EditField1->Text());
    ItemInfoSheet::Merged merged{};
    if (p_ListInfo->Lookup(ItemStore::Key(key, 4), std::string()) != "1") {
      for (int n : ItemMerge::kFields) merged[n] = MP_ItemChofukuCheck(std::string(), n, key);
    }
    MP_ItemInfoOpen(merged, true, key);
  }
  // The rows are made again after every use, whatever was chosen.
  BevelButton2_Open(button);
}
