// The window's saved list: written when the queue starts, moves on and when the window closes,
// read back (once) at the next start, deleted when the queue has finished.

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "downloadwindow/ListEndJournal.h"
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
// The share of the reading of the file in the progress shown; the rest is the items' apply.
constexpr double kReadShare = 0.2;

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

bool ListsKept() {
  return myglobal::Pref.SDLwindowListSave == 1;
}

pf::FolderItem ListFile(const pf::FolderItem& folder, const std::string& number) {
  return folder.Child(std::string(SavedWindowList::kFileNamePrefix) + number);
}

void JournalError(DownloadWindow& window, const ListEndJournal& ends) {
  window.ErrorLogPrint("SDLlist Error - " + ends.File().NativePath() + " (" +
                       std::to_string(ends.LastErrorCode()) + ")");
}

// The key (field 3) of an item line, escapes undone.
std::string LineKey(std::string_view line) {
  constexpr std::string_view kFieldEnd{"\0\1", 2};
  size_t from = 0;
  for (int n = 0; n < 3 && from != std::string_view::npos; ++n) {
    from = line.find(kFieldEnd, from);
    if (from != std::string_view::npos) from += kFieldEnd.size();
  }
  if (from == std::string_view::npos) return {};
  return SavedWindowList::Unescape(line.substr(from, line.find(kFieldEnd, from) - from));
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
  ListEndJournal& ends = MP_ListEnds(file);
  if (ListBox1->ListCount() == 0 && EditField1->Text().empty()) {
    if (file.Exists() && !file.Delete()) {
      ErrorLogPrint("SDLlist Error - " + file.NativePath());
    } else if (!ends.Fold()) {
      JournalError(*this, ends);
    }
    return;
  }
  // Items that leave the queue while a long list is written may be in it still.
  const uint64_t endsBefore = ends.Appended();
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
      if (i % 1024 == 1023 && (pf::Microseconds() - sliceStart >= kRestoreSliceUs ||
                               i % kRestoreSliceItems == kRestoreSliceItems - 1)) {
        written = out.StartWriteback();
        pf::Thread::Yield();
        if (!IsOpen() || save != p_ListSaves) return;  // the old list stays
        sliceStart = pf::Microseconds();
      }
    }
  }
  const bool endedMeanwhile = ends.Appended() != endsBefore;
  struct stat next {};
  if (written && endedMeanwhile && (!out.Status(next) || !ends.Expect(next))) {
    // The old list stays, and the journal holds for it.
    JournalError(*this, ends);
    written = false;
  }
  if (!written || !out.Commit())
    ErrorLogPrint("SDLlist Error - " + file.NativePath() + " (" +
                  std::to_string(out.LastErrorCode()) + ")");
  else if (!endedMeanwhile && !ends.Fold())
    JournalError(*this, ends);
  p_ListSaveMs = (pf::Microseconds() - p_ListSavedAt) / 1000.0;
}

ListEndJournal& DownloadWindow::MP_ListEnds(const pf::FolderItem& file) {
  if (!p_ListEnds || p_ListEnds->List().NativePath() != file.NativePath())
    p_ListEnds = std::make_unique<ListEndJournal>(file);
  return *p_ListEnds;
}

void DownloadWindow::MP_ListItemsLeft(const std::vector<std::string>& keys) {
  if (!ListsKept() || p_ListRestoring || keys.empty()) return;
  const pf::FolderItem folder = prefs::PreferenceFolder::Find();
  if (!folder || !folder.Exists()) return;
  ListEndJournal& ends = MP_ListEnds(ListFile(folder, std::to_string(p_SDLwindowCount)));
  if (!ends.Append(keys)) {
    // Never taken as written: the list itself goes out at once without them.
    JournalError(*this, ends);
    MP_ListSave();
    return;
  }
  MP_ListResaveSoon();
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
  // A save under way would bring the list back.
  ++p_ListSaves;
  p_ListResave.Renew();
  p_ListResavePending = false;
  const pf::FolderItem folder = prefs::PreferenceFolder::Find();
  if (!folder || !folder.Exists()) return;
  const pf::FolderItem file = ListFile(folder, std::to_string(p_SDLwindowCount));
  ListEndJournal& ends = MP_ListEnds(file);
  if (file.Exists() && !file.Delete()) {
    ErrorLogPrint("SDLlist Error - " + file.NativePath());
  } else if (!ends.Fold()) {
    JournalError(*this, ends);
  }
}

void DownloadWindow::MP_ListRead(const std::string& number) {
  if (ListsKept()) MP_ListRestore(number);
  if (ListBox1.Exists()) MP_TotalCountInfo(true);
}

bool DownloadWindow::MP_AfterListRead(std::function<void()> step) {
  if (!p_ListRestoring) return false;
  p_ListArrivals.push_back(std::move(step));
  return true;
}

void DownloadWindow::MP_ListRestore(const std::string& number) {
  // The loop's turns while a long list is read may close the window.
  pf::Ref<DownloadWindow> keep = Self();
  ListBox1->SetVisible(false);
  const pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  const pf::FolderItem file = folder ? ListFile(folder, number) : pf::FolderItem();
  if (file && file.Exists()) {
    // Until the list is in place, what reaches the window waits for it (MP_AfterListRead),
    // and the URL field, which the list's current item takes, takes no typing.
    p_ListReading = number;
    p_ListReadFile = file;
    p_ListRestoring = true;
    EditField1->SetReadOnly(true);
    const uint64_t read = ++p_ListReads;
    {
      std::string text;
      SavedWindowList list;
      std::vector<std::string_view> queueLines;
      // Closed meanwhile: the close has read the rest itself, or, told not to save, left the
      // file for the next start.
      if (!MP_ListLoad(file, text, list, queueLines, read) || !MP_ListApply(list, queueLines, read))
        return;
      // What the read of a long list held is freed at the block's end.
      if (static_cast<int64_t>(text.size()) > kReadSliceBytes) pf::TrimMemorySoon();
    }
    // The queue is saved at once under this window's own number and only then does the list
    // read go, so that a crash before the queue starts again loses nothing. Read once all the
    // same: a list that stayed behind would be reopened into a second window. A list of the
    // own number not read yet is never written over; one that what came meanwhile saved is.
    const pf::FolderItem own = ListFile(folder, std::to_string(p_SDLwindowCount));
    const bool ownFree = own.NativePath() == file.NativePath() || !own.Exists();
    MP_ListReadEnd();
    if (IsOpen()) {
      ListBox1->SetVisible(DisclosureTriangle1->Value());
      MP_TotalCountInfo(true);
      if (ownFree) MP_ListWrite(true);
    }
    // Closed meanwhile: the close saved the list, unless told not to.
    const bool closed = !IsOpen();
    MP_ListReadFileDone(closed);
    if (!closed && std::exchange(p_ListStartWaiting, false)) MP_StartPush();
    return;
  }
  ListBox1->SetVisible(DisclosureTriangle1->Value());
}

void DownloadWindow::MP_ListReadFileDone(bool closed) {
  const pf::FolderItem file = p_ListReadFile;
  p_ListReading.clear();
  p_ListReadFile = pf::FolderItem();
  if (!file) return;
  const pf::FolderItem own = ListFile(file.Parent(), std::to_string(p_SDLwindowCount));
  if (own.NativePath() == file.NativePath()) return;
  if ((!closed || own.Exists()) && file.Exists()) {
    ListEndJournal ends(file);
    if (!file.Delete()) {
      ErrorLogPrint("SDLlist Error - " + file.NativePath());
    } else if (!ends.Fold()) {
      JournalError(*this, ends);
    }
  }
}

bool DownloadWindow::MP_ListTurn(uint64_t read) {
  if (read == 0) return true;
  pf::Thread::Yield();
  return IsOpen() && ListBox1.Exists() && read == p_ListReads;
}

void DownloadWindow::MP_ListProgress(double done) {
  const int percent = static_cast<int>(std::clamp(done, 0.0, 1.0) * 100);
  StaticText6->SetText("読込中 " + std::to_string(percent) + "%");
}

bool DownloadWindow::MP_ListLoad(const pf::FolderItem& file, std::string& text,
                                 SavedWindowList& list, std::vector<std::string_view>& queueLines,
                                 uint64_t read) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // A slice at a time: a list of a million items is read with turns of the loop between.
  // Placed once, by its first slice: a window the user moves meanwhile stays where it is put.
  bool placed = false;
  if (auto in = pf::BinaryStream::Open(file)) {
    const int64_t length = std::max<int64_t>(in->Length(), 1);
    text.reserve(static_cast<size_t>(length));
    for (std::string slice; !(slice = in->Read(kReadSliceBytes)).empty();) {
      text += slice;
      if (read != 0 && !placed) {
        // The window shows at once, where the list says, and fills while it is seen.
        std::string_view head = text;
        if (head.starts_with(kByteOrderMark)) head.remove_prefix(kByteOrderMark.size());
        std::vector<std::string_view> ignored;
        MP_ListPlace(SavedWindowList::Parse(head, ignored));
        Show();
        placed = true;
      }
      if (read != 0) MP_ListProgress(kReadShare * static_cast<double>(text.size()) / length);
      if (!MP_ListTurn(read)) return false;
    }
  }
  // A byte-order mark is no part of the list.
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  if (!MP_ListTurn(read)) return false;
  list = SavedWindowList::Parse(text, queueLines);
  // What ended after the list was last written whole stays ended.
  ListEndJournal ends(file);
  const std::unordered_set<std::string> ended = ends.Read();
  if (ends.LastErrorCode() != 0) JournalError(*this, ends);
  if (!ended.empty()) {
    if (ended.contains(LineKey(list.current))) list.current.clear();
    std::erase_if(queueLines, [&](std::string_view line) { return ended.contains(LineKey(line)); });
    // Their keys are not made again, whatever the journal outlives.
    for (const std::string& key : ended) LabelCount = std::max(LabelCount, pf::Val(key));
  }
  if (read != 0 && !placed) {
    MP_ListPlace(list);
    Show();
  }
  return MP_ListTurn(read);
}

void DownloadWindow::MP_ListPlace(const SavedWindowList& list) {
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
  // The expanded window shows its list; the one being read stays hidden until it is full.
  ListBox1->SetVisible(false);
  for (auto [box, value] :
       {std::pair{CheckBox1.get(), list.splitBox}, std::pair{CheckBox2.get(), list.curlBox}}) {
    if (value == 0 || value == 1) box->SetValue(value == 1);
  }
  MP_BunkatuCheck(CheckBox1->Value());
}

bool DownloadWindow::MP_ListApply(const SavedWindowList& list,
                                  const std::vector<std::string_view>& queueLines, uint64_t read) {
  if (!list.current.empty()) {
    const std::string key = MP_ListStoreLine(list.current);
    const std::string url = p_ListInfo->Lookup(ItemStore::Key(key, 0), std::string());
    if (p_ListInfo->HasKey(ItemStore::Key(key, 0))) EditField1->SetText(url);
    p_StageIndex = key;
  }
  ListBox1->DeleteAllRows();
  // Items that come later take keys above every restored one.
  LabelCount = std::max(LabelCount, LargestKey(queueLines));
  p_ListInfo->Reserve(p_ListInfo->ItemCount() + queueLines.size());
  double sliceStart = pf::Microseconds();
  for (size_t i = 0; i < queueLines.size(); ++i) {
    const std::string key = MP_ListStoreLine(queueLines[i]);
    const auto url = p_ListInfo->Field(key, 0);
    if (url && p_ListInfo->Field(key, 3))
      ListBox1->AddRow(std::vector<std::string>{http::RemoveUserInfo(std::string(*url)), key});
    if (read != 0 && i % 1024 == 1023 &&
        (pf::Microseconds() - sliceStart >= kRestoreSliceUs ||
         i % kRestoreSliceItems == kRestoreSliceItems - 1)) {
      MP_ListProgress(kReadShare + (1 - kReadShare) * static_cast<double>(i + 1) /
                                       static_cast<double>(queueLines.size()));
      if (!MP_ListTurn(read)) return false;
      sliceStart = pf::Microseconds();
    }
  }
  return true;
}

void DownloadWindow::MP_ListReadEnd() {
  pf::Ref<DownloadWindow> keep = Self();
  p_ListRestoring = false;
  EditField1->SetReadOnly(false);
  // In the order they came, after the list's own items; one of them may close the window.
  const std::vector<std::function<void()>> arrivals = std::exchange(p_ListArrivals, {});
  p_ListArrivalsHeld = {};
  for (const std::function<void()>& step : arrivals) {
    if (!IsOpen() || !ListBox1.Exists()) return;
    step();
  }
}

void DownloadWindow::MP_ListFinishNow() {
  const pf::FolderItem file = p_ListReadFile;
  // The read under way gives up at its next turn.
  ++p_ListReads;
  {
    std::string text;
    SavedWindowList list;
    std::vector<std::string_view> queueLines;
    if (file && MP_ListLoad(file, text, list, queueLines, 0)) MP_ListApply(list, queueLines, 0);
  }
  // A start asked for meanwhile has no queue to run: the window closes.
  p_ListStartWaiting = false;
  MP_ListReadEnd();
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
