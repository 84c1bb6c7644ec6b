// The window's saved list: written when the queue starts, moves on and when the window closes,
// read back (once) at the next start, deleted when the queue has finished.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "downloadwindow/SavedWindowList.h"
#include "http/Url.h"
#include "platform/core/Clock.h"
#include "platform/core/MemoryTrim.h"
#include "platform/core/Thread.h"
#include "platform/io/BinaryStream.h"
#include "platform/io/SaveFile.h"
#include "platform/text/Numbers.h"
#include "prefs/PreferenceFolder.h"

namespace {

constexpr int kCollapsedHeight = 130;
// A queue that moves on quickly (many small files) rewrites its list at most this often, and
// a long list waits this many times what its last save took, so that saving never takes most
// of the window's time.
constexpr int kResaveSpacingMs = 1000;
constexpr double kResaveCostFactor = 10;
// While a long list is read back or written in the background, the loop gets a turn at least
// this often, and while it is read at the latest after this many items.
constexpr double kRestoreSliceUs = 30000;
constexpr size_t kRestoreSliceItems = 65536;
constexpr int64_t kReadSliceBytes = 1 << 20;

// The largest number among the keys (field 3) of the item lines, 0 when none.
double LargestKey(const std::vector<std::string_view>& lines) {
  constexpr std::string_view kFieldEnd{"\0\1", 2};
  double largest = 0;
  for (std::string_view line : lines) {
    size_t from = 0;
    for (int n = 0; n < 3 && from != std::string_view::npos; ++n) {
      from = line.find(kFieldEnd, from);
      if (from != std::string_view::npos) from += kFieldEnd.size();
    }
    if (from == std::string_view::npos) continue;
    const size_t end = line.find(kFieldEnd, from);
    largest = std::max(largest, pf::Val(std::string(line.substr(from, end - from))));
  }
  return largest;
}

// Set while the scope lasts.
class Flag {
 public:
  explicit Flag(bool& flag) : flag_(flag) { flag_ = true; }
  ~Flag() { flag_ = false; }
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

 private:
  bool& flag_;
};

bool ListsKept() {
  return myglobal::Pref.SDLwindowListSave == 1;
}

pf::FolderItem ListFile(const pf::FolderItem& folder, const std::string& number) {
  return folder.Child(std::string(SavedWindowList::kFileNamePrefix) + number);
}

}  // namespace

void DownloadWindow::MP_ListSave() {
  MP_ListWrite(false);
}

void DownloadWindow::MP_ListWrite(bool giveTurns) {
  // A list half read back would replace the whole one on disk.
  if (!ListsKept() || p_ListRestoring) return;
  const uint64_t save = ++p_ListSaves;
  // Registering the URL field's text may reach a handler that closes the window.
  pf::Ref<DownloadWindow> keep = Self();
  p_ListResave.Renew();
  p_ListResavePending = false;
  p_ListSavedAt = pf::Microseconds();
  const pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  if (!folder) {
    ErrorLogPrint("SDLlist Error - the preference folder cannot be made");
    return;
  }
  const pf::FolderItem file = ListFile(folder, std::to_string(p_SDLwindowCount));
  if (ListBox1->ListCount() == 0 && EditField1->Text().empty()) {
    if (file.Exists() && !file.Delete()) ErrorLogPrint("SDLlist Error - " + file.NativePath());
    return;
  }
  if (!p_ListInfo->HasKey(ItemStore::Key(p_StageIndex, 0))) {
    const std::string typed = EditField1->Text();
    EditField1->SetText("");
    // Here the text only becomes the current item: a background request neither hands it
    // to the browser nor closes the window in the middle of its own close.
    const bool background = p_BackgroundMode;
    p_BackgroundMode = false;
    MP_AddDownloadItem(typed, "", "", "", "");
    p_BackgroundMode = background;
  }
  SavedWindowList list;
  list.top = Top();
  list.left = Left();
  list.width = Width();
  list.height = Height();
  list.splitBox = CheckBox1->Value() ? 1 : 0;
  list.curlBox = CheckBox2->Value() ? 1 : 0;
  list.current = SavedWindowList::ItemLine(*p_ListInfo, p_StageIndex);
  // It holds passwords and cookies: owner-only, and the old list stays whole until the new
  // one is complete on disk. The queue's lines go out one by one, never all held at once.
  pf::SaveFile out(file, true);
  bool written = out.Open() && out.Write(list.Text());
  if (!giveTurns) {
    const SelListBox& rowsBox = *ListBox1;
    std::string line;
    for (int r = 0, rows = rowsBox.ListCount(); written && r < rows; ++r) {
      line = SavedWindowList::ItemLine(*p_ListInfo, rowsBox.Cell(r, 1));
      line.push_back('\n');
      written = out.Write(line);
    }
  } else {
    // The queue as it is now; the loop's turns meanwhile may change it. An item gone since
    // is left out; a later save (which makes this one give up) takes the rest.
    std::vector<std::string> keys = MP_AllQueueKeys();
    std::string line;
    double sliceStart = pf::Microseconds();
    for (size_t i = 0; written && i < keys.size(); ++i) {
      if (p_ListInfo->HasItem(keys[i])) {
        line = SavedWindowList::ItemLine(*p_ListInfo, keys[i]);
        line.push_back('\n');
        written = out.Write(line);
      }
      if (i % 1024 == 1023 && pf::Microseconds() - sliceStart >= kRestoreSliceUs) {
        written = out.StartWriteback();
        pf::Thread::Yield();
        if (!IsOpen() || save != p_ListSaves) return;  // the old list stays
        sliceStart = pf::Microseconds();
      }
    }
  }
  if (!written || !out.Commit())
    ErrorLogPrint("SDLlist Error - " + file.NativePath() + " (" +
                  std::to_string(out.LastErrorCode()) + ")");
  p_ListSaveMs = (pf::Microseconds() - p_ListSavedAt) / 1000.0;
}

void DownloadWindow::MP_ListResaveSoon() {
  if (!ListsKept() || p_ListResavePending) return;
  const double sinceMs = (pf::Microseconds() - p_ListSavedAt) / 1000.0;
  const double spacingMs = std::max<double>(kResaveSpacingMs, kResaveCostFactor * p_ListSaveMs);
  if (sinceMs >= spacingMs) {
    MP_ListSave();
    return;
  }
  p_ListResavePending = true;
  pf::PostDelayed(
      p_ListResave, static_cast<int>(spacingMs - sinceMs),
      [this] {
        p_ListResavePending = false;
        if (IsOpen()) MP_ListWrite(true);
      },
      "MP_ListSave");
}

void DownloadWindow::MP_SaveListDelete() {
  if (!ListsKept()) return;
  p_ListResave.Renew();
  p_ListResavePending = false;
  const pf::FolderItem folder = prefs::PreferenceFolder::Find();
  if (!folder || !folder.Exists()) return;
  const pf::FolderItem file = ListFile(folder, std::to_string(p_SDLwindowCount));
  if (file.Exists() && !file.Delete()) ErrorLogPrint("SDLlist Error - " + file.NativePath());
}

void DownloadWindow::MP_ListRead(const std::string& number) {
  if (ListsKept()) MP_ListRestore(number);
  MP_TotalCountInfo(true);
}

void DownloadWindow::MP_ListRestore(const std::string& number) {
  // The loop's turns while a long list is read may close the window.
  pf::Ref<DownloadWindow> keep = Self();
  ListBox1->SetVisible(false);
  const pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  const pf::FolderItem file = folder ? ListFile(folder, number) : pf::FolderItem();
  if (file && file.Exists()) {
    {
      // Closed before the list was all read: the file stays for the next start.
      const Flag restoring(p_ListRestoring);
      std::string text;
      // A slice at a time: a list of a million items is read with turns of the loop between.
      if (auto in = pf::BinaryStream::Open(file)) {
        text.reserve(static_cast<size_t>(std::max<int64_t>(in->Length(), 0)));
        for (std::string slice; !(slice = in->Read(kReadSliceBytes)).empty();) {
          text += slice;
          pf::Thread::Yield();
          if (!IsOpen()) return;
        }
      }
      // A byte-order mark is no part of the list.
      if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
      pf::Thread::Yield();
      if (!IsOpen()) return;
      std::vector<std::string_view> queueLines;
      const SavedWindowList list = SavedWindowList::Parse(text, queueLines);
      pf::Thread::Yield();
      if (!IsOpen() || !MP_ListApply(list, queueLines)) return;
      // What the read of a long list held is freed at the block's end.
      if (static_cast<int64_t>(text.size()) > kReadSliceBytes) pf::TrimMemorySoon();
    }
    // The queue is saved at once under this window's own number and only then does the list
    // read go, so that a crash before the queue starts again loses nothing. Read once all the
    // same: a list that stayed behind would be reopened into a second window. A list of the
    // own number not read yet is never written over.
    const pf::FolderItem own = ListFile(folder, std::to_string(p_SDLwindowCount));
    const bool ownRead = own.NativePath() == file.NativePath();
    if (ownRead || !own.Exists()) MP_ListWrite(true);
    // Closed while it was written: the close saved the list, unless told not to.
    const bool closed = !IsOpen();
    if (!ownRead && (!closed || own.Exists()) && !file.Delete())
      ErrorLogPrint("SDLlist Error - " + file.NativePath());
    if (closed) return;
  }
  ListBox1->SetVisible(DisclosureTriangle1->Value());
}

bool DownloadWindow::MP_ListApply(const SavedWindowList& list,
                                  const std::vector<std::string_view>& queueLines) {
  SetTop(list.top);
  SetLeft(list.left);
  SetWidth(list.width);
  if (list.height > kCollapsedHeight) {
    DisclosureTriangle1->SetValue(true);
    SetHeight(list.height);
    const int h = Height();
    PagePanel1->SetHeight(h + 300);
    ListBox1->SetHeight(h - 222);
    EditField2->SetTop(h - 37);
    BevelButton3->SetTop(h - 37);
    CookieListBox->SetHeight(h - 222);
    for (pf::Control* b : {static_cast<pf::Control*>(CookiePushButton1.get()),
                           static_cast<pf::Control*>(CookiePushButton2.get()),
                           static_cast<pf::Control*>(CookiePushButton3.get()),
                           static_cast<pf::Control*>(CookiePushButton4.get())})
      b->SetTop(h - 34);
  } else {
    SetHeight(list.height);
  }
  for (auto [box, value] :
       {std::pair{CheckBox1.get(), list.splitBox}, std::pair{CheckBox2.get(), list.curlBox}}) {
    if (value == 0 || value == 1) box->SetValue(value == 1);
  }
  MP_BunkatuCheck(CheckBox1->Value());
  if (!list.current.empty()) {
    const std::string key = MP_ListStoreLine(list.current);
    const std::string url = p_ListInfo->Lookup(ItemStore::Key(key, 0), std::string());
    if (p_ListInfo->HasKey(ItemStore::Key(key, 0))) EditField1->SetText(url);
    p_StageIndex = key;
  }
  ListBox1->DeleteAllRows();
  // Items queued while the list is read take keys above every restored one.
  LabelCount = std::max(LabelCount, LargestKey(queueLines));
  p_ListInfo->Reserve(p_ListInfo->ItemCount() + queueLines.size());
  double sliceStart = pf::Microseconds();
  for (size_t i = 0; i < queueLines.size(); ++i) {
    const std::string key = MP_ListStoreLine(queueLines[i]);
    const auto url = p_ListInfo->Field(key, 0);
    if (url && p_ListInfo->Field(key, 3))
      ListBox1->AddRow(std::vector<std::string>{http::RemoveUserInfo(std::string(*url)), key});
    if (i % 1024 == 1023 && (pf::Microseconds() - sliceStart >= kRestoreSliceUs ||
                             i % kRestoreSliceItems == kRestoreSliceItems - 1)) {
      pf::Thread::Yield();
      if (!IsOpen() || !ListBox1.Exists()) return false;
      sliceStart = pf::Microseconds();
    }
  }
  return true;
}

std::string DownloadWindow::MP_ListStoreLine(std::string_view line) {
  const auto fields = SavedWindowList::Fields(line);
  const std::string& key = fields[3];
  for (int n = 0; n < SavedWindowList::kFieldCount; ++n) {
    const std::string& value = fields[static_cast<size_t>(n)];
    if (!value.empty()) p_ListInfo->SetField(key, n, value);
  }
  // New keys continue above the restored ones.
  if (!key.empty()) {
    const double n = pf::Val(key);
    if (n > LabelCount) LabelCount = n;
  }
  return key;
}
