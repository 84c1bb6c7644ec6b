// The window's saved list: written when the queue starts, moves on and when the window closes,
// read back (once) at the next start, deleted when the queue has finished.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/LogModule.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "downloadwindow/SavedListFile.h"
#include "downloadwindow/SavedWindowList.h"
#include "http/Url.h"
#include "platform/core/Clock.h"
#include "platform/core/MemoryTrim.h"
#include "platform/core/PausePoint.h"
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
// this often, and at the latest after SavedListFile::SliceItems items.
constexpr double kRestoreSliceUs = 30000;
// What the read of a longer list held goes back to the system once it is freed.
constexpr int64_t kTrimAfterBytes = int64_t{1} << 20;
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

// Item `i` ends a slice begun at `sliceStart`: the time is looked at every 1024 items.
bool SliceEnds(size_t i, double sliceStart) {
  const size_t items = std::max<size_t>(SavedListFile::SliceItems, 1);
  return (i + 1) % items == 0 ||
         (i % 1024 == 1023 && pf::Microseconds() - sliceStart >= kRestoreSliceUs);
}

bool ListsKept() {
  return myglobal::Pref.SDLwindowListSave == 1;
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

// What an end's history line will say, and where each history file it goes to ends now;
// nothing when no history is kept.
std::optional<ListEndJournal::EndLine> EndLineOf(const std::string& key,
                                                 std::vector<std::string> fields) {
  std::vector<std::string> files = LogModule::MP_LineFiles();
  if (files.empty()) return std::nullopt;
  ListEndJournal::EndLine line;
  line.key = key;
  line.fields = std::move(fields);
  const pf::FolderItem logs = LogModule::MP_LineFolder();
  for (std::string& file : files) {
    struct stat st {};
    int64_t at = 0;
    if (logs && lstat(logs.Child(file).NativePath().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      at = st.st_size;
    line.histories.push_back({std::move(file), at});
  }
  return line;
}

}  // namespace

void DownloadWindow::MP_ListSave() {
  MP_ListWrite(false);
}

void DownloadWindow::MP_ListWrite(bool giveTurns) {
  // A list half read back would replace the whole one on disk.
  if (!ListsKept() || p_SavedList.Reading()) return;
  const uint64_t save = p_SavedList.BeginWrite();
  // Registering the URL field's text may reach a handler that closes the window.
  pf::Ref<DownloadWindow> keep = Self();
  p_ListResave.Renew();
  p_ListResavePending = false;
  // What left before it began is not in it.
  p_ListSaveAgain = false;
  p_ListSavedAt = pf::Microseconds();
  const pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  if (!folder) {
    ErrorLogPrint("SDLlist Error - the preference folder cannot be made");
    return;
  }
  if (ListBox1->ListCount() == 0 && EditField1->Text().empty()) {
    std::string failed;
    if (!p_SavedList.DeleteOwn(folder, &failed)) ErrorLogPrint("SDLlist Error - " + failed);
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
  // Never over a list that another holds: the list moves to a number of its own first.
  const pf::FolderItem file = p_SavedList.WriteTarget(folder);
  p_SDLwindowCount = p_SavedList.Number();
  // Items that leave the queue while a long list is written may be in it still.
  p_SavedList.NoteEnds(file);
  SavedWindowList list;
  list.top = Top();
  list.left = Left();
  list.width = Width();
  list.height = Height();
  list.splitBox = CheckBox1->Value() ? 1 : 0;
  list.curlBox = CheckBox2->Value() ? 1 : 0;
  // An item whose end is recorded is no current item, though it is still being told.
  if (!p_Run.EndRecorded(p_StageIndex))
    list.current = SavedWindowList::ItemLine(*p_ListInfo, p_StageIndex);
  // It holds passwords and cookies: owner-only, and the old list stays whole until the new
  // one is complete on disk. The queue's lines go out one by one, never all held at once.
  pf::SaveFile out(file, true);
  bool written = out.Open() && out.Write(list.Text());
  p_SavedList.SetPhase(SavedListFile::Phase::Writing);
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
      if (SliceEnds(i, sliceStart)) {
        written = out.StartWriteback();
        pf::Thread::Yield();
        // The old list stays.
        if (!IsOpen() || !p_SavedList.CurrentWrite(save)) return;
        sliceStart = pf::Microseconds();
      }
    }
  }
  if (p_SavedList.CurrentPhase() == SavedListFile::Phase::Writing)
    p_SavedList.SetPhase(SavedListFile::Phase::Idle);
  // What left unjournaled while it was written may be in it.
  if (std::exchange(p_ListSaveAgain, false)) MP_ListSaveInSlices();
  std::string failed;
  if (written && !p_SavedList.ExpectEnds(out, &failed)) {
    // The old list stays, and the journal holds for it.
    ErrorLogPrint("SDLlist Error - " + failed);
    written = false;
  }
  if (written && out.Commit()) {
    if (!p_SavedList.Written(file, &failed)) ErrorLogPrint("SDLlist Error - " + failed);
  } else {
    ErrorLogPrint("SDLlist Error - " + file.NativePath() + " (" +
                  std::to_string(out.LastErrorCode()) + ")");
  }
  p_ListSaveMs = (pf::Microseconds() - p_ListSavedAt) / 1000.0;
}

void DownloadWindow::MP_ListItemsLeft(const std::vector<std::string>& keys) {
  if (MP_ListEndsRecorded(keys)) MP_ListResaveSoon();
}

bool DownloadWindow::MP_ListEndsRecorded(const std::vector<std::string>& keys,
                                         const ListEndJournal::EndLine* line) {
  if (!ListsKept() || p_SavedList.Reading() || keys.empty()) return false;
  const pf::FolderItem folder = prefs::PreferenceFolder::Find();
  if (!folder || !folder.Exists()) return false;
  std::string failed;
  switch (p_SavedList.Ended(folder, keys, &failed, line)) {
    case SavedListFile::EndRecord::Journaled:
      if (line) p_Run.KeepEndLine(line->key);
      return true;
    case SavedListFile::EndRecord::TooLong:
      // A whole save costs less than so long a journal, and the loop keeps its turns.
      MP_ListSaveInSlices();
      return false;
    case SavedListFile::EndRecord::Failed:
      ErrorLogPrint("SDLlist Error - " + failed);
      break;
    case SavedListFile::EndRecord::NotJournaled:
      break;
  }
  // Never taken as written: the list itself goes out at once without them.
  MP_ListSave();
  return false;
}

void DownloadWindow::MP_ListArrived(double from, const std::string& held,
                                    const std::string& changed) {
  if (!ListsKept() || !IsOpen() || !p_ListInfo) return;
  std::vector<ListEndJournal::Arrival> arrivals;
  if (!changed.empty() && p_ListInfo->HasKey(ItemStore::Key(changed, 0)))
    arrivals.push_back({ListEndJournal::Arrival::Kind::Changed,
                        SavedWindowList::ItemLine(*p_ListInfo, changed), "", false, ""});
  for (double n = std::floor(from) + 1; n <= LabelCount; ++n) {
    const std::string key = pf::Str(static_cast<int64_t>(n));
    if (p_ListInfo->HasKey(ItemStore::Key(key, 0)))
      arrivals.push_back({ListEndJournal::Arrival::Kind::Item,
                          SavedWindowList::ItemLine(*p_ListInfo, key), "", false, ""});
  }
  // In the same append: a kill leaves the batch either waiting or read, never both.
  if (!held.empty()) arrivals.push_back({ListEndJournal::Arrival::Kind::Done, "", "", false, held});
  MP_ListArrivalsRecorded(arrivals);
}

void DownloadWindow::MP_ListArrivalsRecorded(const std::vector<ListEndJournal::Arrival>& arrivals) {
  if (!ListsKept() || arrivals.empty()) return;
  const pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  std::string failed;
  switch (folder ? p_SavedList.Arrived(folder, arrivals, &failed)
                 : SavedListFile::EndRecord::NotJournaled) {
    case SavedListFile::EndRecord::Journaled:
      return;
    case SavedListFile::EndRecord::Failed:
      ErrorLogPrint("SDLlist Error - " + failed);
      break;
    case SavedListFile::EndRecord::TooLong:
    case SavedListFile::EndRecord::NotJournaled:
      break;
  }
  // No list yet, or none to journal for: the list goes out whole now, the batch in it.
  if (p_SavedList.Reading())
    ErrorLogPrint("SDLlist Error - what came while the list was read is not on disk yet");
  else
    MP_ListSave();
}

void DownloadWindow::MP_RecordEnd() {
  if (p_StageIndex.empty() || p_Run.EndRecorded(p_StageIndex)) return;
  p_Run.RecordEnd(p_StageIndex);
  MP_ListEndsRecorded({p_StageIndex});
}

void DownloadWindow::MP_RecordEnd(const std::string& result, const std::string& url,
                                  const std::string& fileName, const std::string& size,
                                  const std::string& comment) {
  if (p_StageIndex.empty() || p_Run.EndRecorded(p_StageIndex)) return;
  p_Run.RecordEnd(p_StageIndex);
  const std::optional<ListEndJournal::EndLine> line =
      EndLineOf(p_StageIndex, {result, url, fileName, size, comment});
  MP_ListEndsRecorded({p_StageIndex}, line ? &*line : nullptr);
}

void DownloadWindow::MP_ListTell(const std::string& result, const std::string& url,
                                 const std::string& fileName, const std::string& size,
                                 const std::string& comment) {
  // The line of the end just recorded: kept with it first where it was recorded without.
  const std::string key = p_Run.RecordedEnd();
  const bool ofEnd = !key.empty() && key == p_StageIndex && !p_Run.EndTold(key);
  if (ofEnd && !p_Run.EndLineKept(key)) {
    if (const auto line = EndLineOf(key, {result, url, fileName, size, comment}))
      MP_ListEndsRecorded({key}, &*line);
  }
  LogModule::MG_Log(result, url, fileName, size, comment);
  if (!ofEnd) return;
  p_Run.TellEnd(key);
  if (!p_Run.EndLineKept(key)) return;
  pf::PausePoint("told");
  if (const pf::FolderItem folder = prefs::PreferenceFolder::Find(); folder && ListsKept())
    p_SavedList.Told(folder, key);
}

void DownloadWindow::MP_ListTellUntold() {
  const std::vector<ListEndJournal::EndLine>& untold = p_SavedList.Untold();
  if (untold.empty()) return;
  const pf::FolderItem folder = prefs::PreferenceFolder::Find();
  const pf::FolderItem logs = LogModule::MP_LineFolder();
  for (const ListEndJournal::EndLine& line : untold) {
    if (line.fields.size() != 5) continue;
    const std::vector<std::string>& f = line.fields;
    // A kill after the line and before its mark: each file that has it keeps it once.
    std::vector<std::string> missing;
    for (const ListEndJournal::EndLine::History& history : line.histories)
      if (!LogModule::MP_LineHeld(logs, history.file, history.at, f[0], f[1], f[2], f[3], f[4]))
        missing.push_back(history.file);
    if (!missing.empty()) LogModule::MG_LogInto(missing, f[0], f[1], f[2], f[3], f[4]);
    if (folder) p_SavedList.Told(folder, line.key);
  }
}

void DownloadWindow::MP_ListSaveInSlices() {
  if (!ListsKept()) return;
  if (p_SavedList.CurrentPhase() == SavedListFile::Phase::Writing) {
    p_ListSaveAgain = true;
    return;
  }
  p_ListResave.Renew();
  p_ListResavePending = true;
  pf::PostDelayed(
      p_ListResave, 0,
      [this] {
        p_ListResavePending = false;
        if (IsOpen()) MP_ListWrite(true);
      },
      "MP_ListSave");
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
  p_SavedList.BeginWrite();
  p_ListResave.Renew();
  p_ListResavePending = false;
  const pf::FolderItem folder = prefs::PreferenceFolder::Find();
  if (!folder || !folder.Exists()) return;
  std::string failed;
  if (!p_SavedList.DeleteOwn(folder, &failed)) ErrorLogPrint("SDLlist Error - " + failed);
}

void DownloadWindow::MP_ListRead(const std::string& number) {
  if (ListsKept()) MP_ListRestore(number);
  if (ListBox1.Exists()) MP_TotalCountInfo(true);
}

bool DownloadWindow::MP_AfterListRead(std::function<void()> step) {
  if (!p_SavedList.Reading()) return false;
  p_SavedList.Hold(std::move(step));
  return true;
}

bool DownloadWindow::MP_ListBeingRead() const {
  return p_SavedList.Reading();
}

void DownloadWindow::MP_ListRestore(const std::string& number) {
  // The loop's turns while a long list is read may close the window.
  pf::Ref<DownloadWindow> keep = Self();
  ListBox1->SetVisible(false);
  const pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  uint64_t read = 0;
  if (!p_SavedList.BeginRead(folder, number, &read)) {
    MP_ListShow();
    return;
  }
  // Until the list is in place, what reaches the window waits for it (MP_AfterListRead),
  // and the URL field, which the list's current item takes, takes no typing: it shows so, and
  // keys go nowhere they would be lost.
  p_SDLwindowCount = p_SavedList.Number();
  if (const std::string failed = p_SavedList.TakeJournalError(); !failed.empty())
    ErrorLogPrint("SDLlist Error - " + failed);
  MP_ListTellUntold();
  MP_FieldFollowsRun();
  // Batches held for this list in an earlier run come first of what waits for it.
  for (const ListEndJournal::Arrival& arrival : p_SavedList.Arrivals()) {
    if (arrival.kind != ListEndJournal::Arrival::Kind::Batch) continue;
    p_Intake.Hold(WindowIntake::Source::Outside,
                  [this, text = arrival.text, referer = arrival.referer, now = arrival.translateNow,
                   id = arrival.id] {
                    p_BatchRead = id;
                    MP_ReadDownloadList(text, referer, now);
                  });
  }
  {
    SavedWindowList list;
    std::vector<std::string_view> queueLines;
    // Closed meanwhile: the close has read the rest itself, or, told not to save, left the
    // file for the next start.
    if (!MP_ListLoad(list, queueLines, read) || !MP_ListApply(list, queueLines, read)) return;
    // What the read of a long list held is freed once it ends.
    if (p_SavedList.Length() > kTrimAfterBytes) pf::TrimMemorySoon();
  }
  // The queue is saved at once, under the own number, so that a crash before the queue
  // starts again loses nothing; a list read that stayed under its own number goes only then.
  MP_ListReadEnd();
  if (IsOpen()) {
    MP_ListShow();
    MP_TotalCountInfo(true);
    MP_ListWrite(true);
    if (IsOpen() && p_SavedList.TakeStart()) MP_AutoStart();
  }
}

void DownloadWindow::MP_ListShow() {
  ListBox1->SetVisible(DisclosureTriangle1->Value() && !p_SavedList.Reading());
}

bool DownloadWindow::MP_ListTurn(uint64_t read) {
  if (read == 0) return true;
  pf::Thread::Yield();
  return IsOpen() && ListBox1.Exists() && p_SavedList.Current(read);
}

void DownloadWindow::MP_ListProgress(double done) {
  const int percent = static_cast<int>(std::clamp(done, 0.0, 1.0) * 100);
  StaticText6->SetText("読込中 " + std::to_string(percent) + "%");
}

bool DownloadWindow::MP_ListLoad(SavedWindowList& list, std::vector<std::string_view>& queueLines,
                                 uint64_t read) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // A slice at a time: a list of a million items is read with turns of the loop between.
  // Placed once, by its first slice: a window the user moves meanwhile stays where it is put.
  // A close meanwhile reads it again from its start, through the same open file.
  const bool turns = p_SavedList.CurrentPhase() != SavedListFile::Phase::Finishing;
  bool placed = false;
  std::string& text = p_SavedList.Text();
  const int64_t length = std::max<int64_t>(p_SavedList.Length(), 1);
  text.reserve(static_cast<size_t>(length));
  while (p_SavedList.ReadSlice(SavedListFile::SliceBytes)) {
    if (turns && !placed) {
      // The window shows at once, where the list says, and fills while it is seen.
      std::string_view head = text;
      if (head.starts_with(kByteOrderMark)) head.remove_prefix(kByteOrderMark.size());
      std::vector<std::string_view> ignored;
      MP_ListPlace(SavedWindowList::Parse(head, ignored));
      Show();
      placed = true;
    }
    if (turns) {
      MP_ListProgress(kReadShare * static_cast<double>(text.size()) / length);
      if (!MP_ListTurn(read)) return false;
    }
  }
  // A byte-order mark is no part of the list.
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  if (turns && !MP_ListTurn(read)) return false;
  list = SavedWindowList::Parse(text, queueLines);
  // What came after the list was last written whole comes after its items, once; an item
  // changed since takes its last line where it stands.
  if (const auto& arrived = p_SavedList.Arrivals(); !arrived.empty()) {
    using Kind = ListEndJournal::Arrival::Kind;
    constexpr size_t kCurrent = static_cast<size_t>(-1);
    std::unordered_map<std::string, size_t> at;
    at.reserve(queueLines.size() + 1);
    if (!list.current.empty()) at.emplace(LineKey(list.current), kCurrent);
    for (size_t i = 0; i < queueLines.size(); ++i) at.emplace(LineKey(queueLines[i]), i);
    for (const ListEndJournal::Arrival& arrival : arrived) {
      if (arrival.kind != Kind::Item && arrival.kind != Kind::Changed) continue;
      const std::string key = LineKey(arrival.text);
      if (const auto there = at.find(key); there != at.end()) {
        if (arrival.kind != Kind::Changed) continue;
        if (there->second == kCurrent)
          list.current = arrival.text;
        else
          queueLines[there->second] = arrival.text;
      } else if (list.current.empty() && queueLines.empty()) {
        list.current = arrival.text;
        at.emplace(key, kCurrent);
      } else {
        at.emplace(key, queueLines.size());
        queueLines.push_back(arrival.text);
      }
    }
  }
  // What ended after the list was last written whole stays ended.
  if (const std::unordered_set<std::string>& ended = p_SavedList.EndedKeys(); !ended.empty()) {
    if (ended.contains(LineKey(list.current))) list.current.clear();
    std::erase_if(queueLines, [&](std::string_view line) { return ended.contains(LineKey(line)); });
    // Their keys are not made again, whatever the journal outlives.
    for (const std::string& key : ended) LabelCount = std::max(LabelCount, pf::Val(key));
  }
  if (turns && !placed) {
    MP_ListPlace(list);
    Show();
  }
  return !turns || MP_ListTurn(read);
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
  const bool turns = p_SavedList.CurrentPhase() != SavedListFile::Phase::Finishing;
  if (turns) p_SavedList.SetPhase(SavedListFile::Phase::Applying);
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
    if (turns && SliceEnds(i, sliceStart)) {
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
  p_SavedList.EndRead();
  MP_FieldFollowsRun();
  // In the order they came, after the list's own items; one of them may close the window.
  for (const std::function<void()>& step : p_SavedList.TakeWaiting()) {
    if (!IsOpen() || !ListBox1.Exists()) return;
    step();
  }
}

void DownloadWindow::MP_ListFinishNow() {
  // The read under way gives up at its next turn; this one reads the same open file again,
  // from its start, without turns.
  p_SavedList.TakeOver();
  p_SavedList.SetPhase(SavedListFile::Phase::Finishing);
  {
    SavedWindowList list;
    std::vector<std::string_view> queueLines;
    if (MP_ListLoad(list, queueLines, 0)) MP_ListApply(list, queueLines, 0);
  }
  // A start asked for meanwhile has no queue to run: the window closes.
  p_SavedList.TakeStart();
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
