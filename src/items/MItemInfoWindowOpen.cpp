// Filling the sheet from the merged settings, and its end: "設定" writes the controls into
// the current item or the selected queue rows, "キャンセル" closes without writing.

#include <functional>

#include "app/myNTFCF.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemMerge.h"
#include "downloadwindow/ItemStore.h"
#include "http/Url.h"
#include "items/MItemInfoWindow.h"
#include "platform/core/MsgBox.h"
#include "platform/text/Bytes.h"
#include "platform/text/Numbers.h"

namespace {

// True when the merge left its marker instead of a value because the chosen items differ. Such
// text may be shown but must not be read as a number or split into fields.
bool Mixed(const std::string& text) {
  return pf::TextEq(text, ItemMerge::kMixed);
}

// Shows the queue list again on every way out of the apply.
class ShownAgain {
 public:
  explicit ShownAgain(pf::Control& list) : list_(list) { list_.SetVisible(false); }
  ~ShownAgain() { list_.SetVisible(true); }
  // A copy would have its own destructor and could show the list while the apply is still writing
  // rows.
  ShownAgain(const ShownAgain&) = delete;
  ShownAgain& operator=(const ShownAgain&) = delete;

 private:
  // Held by reference, so the list must outlive this object. MP_SwindowSet ensures that with an
  // inner block that ends before Close().
  pf::Control& list_;
};

int Index(const std::string& text) {
  return pf::ValInt32(text);
}

}  // namespace

// The owner is held weakly, so the sheet doesn't keep it alive. A window that still exists but has
// been closed counts as gone too, and callers must test for null.
pf::Ref<DownloadWindow> MItemInfoWindow::p_Swindow() const {
  auto w = swindow_.lock();
  if (!w || !w->IsOpen()) return nullptr;
  return pf::Ref<DownloadWindow>(w);
}

// The window must already be owned by a shared_ptr, since shared_from_this throws otherwise.
void MItemInfoWindow::SetSwindow(DownloadWindow& window) {
  swindow_ = std::dynamic_pointer_cast<DownloadWindow>(window.shared_from_this());
}

void MItemInfoWindow::Event_Open() {}

void MItemInfoWindow::Event_Moved() {
  for (pf::Control* c : Controls()) c->Refresh();
}

// For most settings an empty merged entry falls back to the preference, while other text, the
// mixed marker included, is shown as it is. Popup rows have to exist before a row is chosen, so
// the list readers run ahead of the choices that depend on them.
void MItemInfoWindow::MP_FillSheet(DownloadWindow& owner, const Merged& merged, bool currentItem,
                                   const std::string& itemKey) {
  const prefa& pref = myglobal::Pref;
  SetSwindow(owner);
  auto orDefault = [](const std::string& m, const std::string& fallback) {
    return m.empty() ? fallback : m;
  };

  EditField1->SetText(merged[0]);
  MP_ProxyRead();
  // The items' own proxy wins, and the preference counts only while its check is 1. Referer and
  // user agent below follow the same order.
  if (!merged[10].empty())
    EditField2->SetText(merged[10]);
  else if (pref.ProxyCheck == 1)
    EditField2->SetText(pref.Proxy);
  allEditfield4->SetText(orDefault(merged[13], pf::Str(pref.TimeOut)));
  MP_RefererRead();
  if (!merged[7].empty())
    EditField6->SetText(merged[7]);
  else if (pref.RefererCheck == 1)
    EditField6->SetText(pref.Referer);
  MP_AuthorizationListRead();
  // The marker is tested before any splitting, because it holds no id, password and option fields.
  // Row -1 shows that no single option applies.
  if (Mixed(merged[9])) {
    PopupMenu13->SetListIndex(-1);
    allEditfield1->SetText(ItemMerge::kMixed);
    allEditfield2->SetText(ItemMerge::kMixed);
  } else if (merged[9].empty()) {
    if (pref.AuthorizationCheck == 1) {
      PopupMenu13->SetListIndex(pref.AuthorizationOption);
      allEditfield1->SetText(pref.AuthorizationID);
      allEditfield2->SetText(pref.AuthorizationPass);
    }
  } else {
    // The entry packs id, password and option row, counted from 1: fields "bob", "pw" and "2" fill
    // in bob and pw and choose row 2.
    PopupMenu13->SetListIndex(Index(myNTFCF::MG_nthField(merged[9], "\x02", 3)));
    allEditfield1->SetText(myNTFCF::MG_nthField(merged[9], "\x02", 1));
    allEditfield2->SetText(myNTFCF::MG_nthField(merged[9], "\x02", 2));
  }
  // Has to run before PopupMenu6 is chosen below: it adds the folder scripts' names there, and an
  // index pointing at one would otherwise fail the range test and show no row.
  MP_DLfolderRead();
  EditField7->SetText(merged[20]);
  // The row first: choosing it by code stores the row's index, which the merged text then
  // replaces ("---" included). A stored index that names no row shows no row.
  auto indexField = [&](pf::PopupMenu& popup, std::string& property, const std::string& m,
                        int fallback) {
    if (m.empty()) {
      property = pf::Str(fallback);
      popup.SetListIndex(fallback < popup.ListCount() ? fallback : -1);
      // Written again because PopupMenu6_Change and PopupMenu1_Change store the popup's ListIndex.
      // With a fallback of 5 and only 3 rows they would leave "-1" where "5" has to stay.
      property = pf::Str(fallback);
    } else if (Mixed(m)) {
      popup.SetListIndex(-1);
      property = m;
    } else {
      const int row = Index(m);
      // An index of 7 in a popup of 3 rows shows no row, while the property still keeps "7", so
      // applying the sheet doesn't lose the stored value.
      popup.SetListIndex(row >= 0 && row < popup.ListCount() ? row : -1);
      property = m;
    }
  };
  indexField(*PopupMenu6, p_DirectoryDownload, merged[19], pref.DirectoryDownload);
  indexField(*PopupMenu1, p_SameFileName, merged[22], pref.SameFileName);
  p_DownloadFolder = orDefault(merged[11], pref.DLFolder);
  StaticText6->SetText("場所：" + p_DownloadFolder);
  allEditfield5->SetText(orDefault(merged[12], pf::Str(pref.DownloadSize)));
  // The box first, so that its Action (a user's toggle ends the mixed state) cannot
  // replace the merged text.
  const std::string redirect = orDefault(merged[16], pf::Str(pref.RedirectCheck));
  CheckBox8->SetValue(redirect == "1");
  // The marker isn't "1", so a mixed setting shows an unticked box while this string still says
  // that the items differ.
  p_RedirectCheck = redirect;
  allEditfield6->SetText(orDefault(merged[21], pf::Str(pref.DownloadBufferSize)));
  if (!merged[8].empty())
    EditField3->SetText(merged[8]);
  else if (pref.UserAgentCheck == 1)
    EditField3->SetText(pref.UserAgent);
  allEditfield7->SetText(merged[17]);
  ListBox2->DeleteAllRows();
  if (Mixed(merged[15])) {
    ListBox2->AddRow(ItemMerge::kMixed);
  } else if (!merged[15].empty()) {
    // Fields count from 1 and empty ones are dropped: "a=1", "" and "b=2" make two rows.
    const int n = myNTFCF::MG_countFields(merged[15], "\x02");
    for (int i = 1; i <= n; ++i) {
      const std::string cookie = myNTFCF::MG_nthField(merged[15], "\x02", i);
      if (!cookie.empty()) ListBox2->AddRow(cookie);
    }
  }
  if (!merged[23].empty()) {
    // The marker is not empty either, so items with differing bodies also tick the box.
    allEditfield9->SetText(merged[23]);
    CheckBox1->SetValue(true);
  } else {
    CheckBox1->SetValue(false);
  }
  allEditfield3->SetEnabled(false);
  EditField4->SetEnabled(false);
  // MP_SwindowSet reads this flag and the key to choose its target. The key stays empty for a
  // sheet opened on a selection.
  p_SwindowButtonCHeck = currentItem;
  openedKey_ = currentItem ? itemKey : std::string();
  EditField1->SetFocus();
  EditField1->SetSelStart(static_cast<int>(EditField1->Text().size()));
  TextArea1->SetText(merged[24]);
}

// Takes a snapshot without changing anything. Redirect, directory and same-name settings travel
// both as stored text and as the control's state, because the two can disagree: a mixed setting
// has "---" as text but row -1.
SheetValues MItemInfoWindow::MP_SheetValues() const {
  SheetValues v;
  v.url = EditField1->Text();
  v.referer = EditField6->Text();
  v.userAgent = EditField3->Text();
  v.id = allEditfield1->Text();
  v.pass = allEditfield2->Text();
  v.mode = PopupMenu13->ListIndex();
  v.proxy = EditField2->Text();
  v.downloadFolder = p_DownloadFolder;
  v.downloadSize = allEditfield5->Text();
  v.timeOut = allEditfield4->Text();
  for (int r = 0; r < ListBox2->ListCount(); ++r) v.cookies.push_back(ListBox2->Cell(r, 0));
  v.redirectCheck = p_RedirectCheck;
  v.redirectTicked = CheckBox8->Value();
  v.crcHash = allEditfield7->Text();
  v.directoryDownload = p_DirectoryDownload;
  v.directoryRow = PopupMenu6->ListIndex();
  v.saveFileName = EditField7->Text();
  v.bufferSize = allEditfield6->Text();
  v.sameFileName = p_SameFileName;
  v.sameFileRow = PopupMenu1->ListIndex();
  v.postText = allEditfield9->Text();
  v.postTicked = CheckBox1->Value();
  v.comment = TextArea1->Text();
  return v;
}

// Writes either to the current item or to the selected rows, as p_SwindowButtonCHeck says. A
// missing window or store closes the sheet unwritten, while an empty URL only shows a message and
// keeps the sheet open, so the entries aren't lost.
void MItemInfoWindow::MP_SwindowSet() {
  pf::Ref<DownloadWindow> w = p_Swindow();
  if (!w || !w->p_ListInfo) {
    Close();
    return;
  }
  auto& store = *w->p_ListInfo;
  const SheetValues values = MP_SheetValues();
  if (p_SwindowButtonCHeck) {
    if (values.url.empty()) {
      pf::MsgBox("URLが入力されていません");
      return;
    }
    // Only the item the sheet was opened for, while it is still current and stored.
    const std::string key = openedKey_;
    // If one of these tests fails, nothing is written and the sheet still closes. An empty result
    // from ApplyTo leaves the owner's URL field as it was.
    if (!key.empty() && w->p_StageIndex == key && store.HasKey(ItemStore::Key(key, 0))) {
      if (auto url = values.ApplyTo(store, key, true)) w->EditField1->SetText(*url);
    }
    Close();
    return;
  }
  // The rows selected now, taken once: locked and vanished items are passed over.
  std::vector<std::string> keys;
  {
    SelListBox& list = *w->ListBox1;
    for (int r = 0; r < list.ListCount(); ++r) {
      if (!list.Selected(r)) continue;
      const std::string key = list.Cell(r, 1);
      // Field 4 is the lock. The empty default makes an item without that entry count as unlocked.
      if (store.Lookup(ItemStore::Key(key, 4), std::string()) == "1") continue;
      if (!store.HasKey(ItemStore::Key(key, 0))) continue;
      keys.push_back(key);
    }
  }
  // With no usable row left the URL doesn't matter: the loop below does nothing and the sheet
  // closes.
  if (!keys.empty() && values.url.empty()) {
    pf::MsgBox("URLが入力されていません");
    return;
  }
  {
    SelListBox& list = *w->ListBox1;
    ShownAgain shown(list);
    for (const std::string& key : keys) {
      auto url = values.ApplyTo(store, key, false);
      if (!url) continue;
      // Keys were collected, not row numbers, so the row is found again by the key in column 1.
      for (int r = 0; r < list.ListCount(); ++r) {
        if (list.Cell(r, 1) == key) list.SetCell(r, 0, http::RemoveUserInfo(*url));
      }
    }
  }
  Close();
}

// Without an open owner the button does nothing and the sheet stays open.
void MItemInfoWindow::PushButton1_Action(pf::PushButton&) {
  if (p_Swindow()) MP_SwindowSet();
}

void MItemInfoWindow::PushButton2_Action(pf::PushButton&) {
  Close();
}
