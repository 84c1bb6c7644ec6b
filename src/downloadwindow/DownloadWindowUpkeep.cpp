// Queue upkeep: deleting rows, the URL history and the item counter.
#include <string>
#include <vector>

#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "http/Url.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MsgBox.h"
#include "platform/text/Bytes.h"
#include "platform/text/Numbers.h"

void DownloadWindow::MP_SelDelete() {
  if (MP_ListBeingRead()) return;  // the rows read so far are not the list yet
  SelListBox& list = *ListBox1;
  const std::vector<int> rows = list.SelectedRows();
  std::vector<std::string> keys;
  keys.reserve(rows.size());
  // Their records go too, so no later key can meet them.
  for (int row : rows) {
    keys.push_back(list.Cell(row, 1));
    ItemStore::RemoveRecord(*p_ListInfo, keys.back());
  }
  if (static_cast<int>(rows.size()) >= list.ListCount()) {
    list.DeleteAllRows();
  } else {
    list.RemoveRows(rows);
    MP_TotalCountInfo(true);
  }
  MP_ListItemsLeft(keys);
}

void DownloadWindow::MP_MemURL(const std::string& url) {
  pf::PopupMenu& history = *PopupMenu1;
  // The history is shown; a URL's password is not.
  const std::string shown = http::RemoveUserInfo(url);
  int n = history.ListCount();
  if (n > 19) {
    history.RemoveRow(0);
    --n;
  }
  if (n == 0 || !pf::TextEq(history.List(n - 1), shown)) history.AddRow(shown);
  history.SetEnabled(history.ListCount() > 0);
}

void DownloadWindow::MP_TotalCountInfo(bool recount) {
  if (MP_ListBeingRead()) return;  // its place tells how far the list is read
  try {
    const std::string current = EditField1->Text();
    const bool counts = pf::StartsWithText(current, "http") || pf::StartsWithText(current, "ttp");
    const int rows = ListBox1->ListCount();
    if (p_Run.Runs()) {
      if (recount) p_TotalItemCount = rows + (counts ? 1 : 0);
      StaticText6->SetText(pf::Str(p_TotalItemCount - rows) + "/" + pf::Str(p_TotalItemCount));
    } else {
      p_TotalItemCount = rows + (counts ? 1 : 0);
      // A run that ended with items skipped for their existing files says how many, until
      // items come for a new one.
      if (p_TotalItemCount > 0 && PushButton1->Caption() != "中止") p_SkippedCount = 0;
      StaticText6->SetText(p_SkippedCount > 0 ? pf::Str(p_SkippedCount) + "件スキップ"
                                              : pf::Str(p_TotalItemCount));
    }
  } catch (const pf::NilObjectException&) {
    pf::MsgBox("NilObjectException");
  } catch (const std::exception&) {
  }
}
