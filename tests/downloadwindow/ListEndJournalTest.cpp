// The end journal beside a saved list: appends, folds, versions of the list, torn records,
// what else may lie at its name, and a disk that takes no more.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "downloadwindow/ListEndJournal.h"
#include "support/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Keys = std::unordered_set<std::string>;

class ListEndJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quorvin-journal-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    list_ = dir_ / "SDLlist_1";
    journal_ = dir_ / "SDLlist_1.ended";
    WriteList("first version\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A new version of the list put in place as the program does it: another file renamed over.
  void WriteList(const std::string& text) {
    const fs::path temp = dir_ / ".SDLlist_1.temp";
    std::ofstream(temp, std::ios::binary) << text;
    fs::rename(temp, list_);
  }
  static void Append(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
  }
  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  pf::FolderItem List() const { return pf::FolderItem(list_.string()); }
  Keys ReadAfresh() const {
    ListEndJournal again(List());
    return again.Read();
  }

  fs::path dir_, list_, journal_;
};

TEST_F(ListEndJournalTest, EndsAreAppendedReadBackAndFoldedAway) {
  ListEndJournal ends(List());
  EXPECT_EQ(ends.File().NativePath(), journal_.string());
  ASSERT_TRUE(ends.Append({"3"}));
  ASSERT_TRUE(ends.Append({"5", "17"}));
  EXPECT_EQ(ends.Appended(), 2u);
  // Appends never rewrite what is there: the first bytes stay as they were.
  const std::string before = Bytes(journal_);
  ASSERT_TRUE(ends.Append({"40"}));
  EXPECT_EQ(Bytes(journal_).substr(0, before.size()), before);
  EXPECT_EQ(ReadAfresh(), (Keys{"3", "5", "17", "40"}));

  // Another writer of the same list version (the window that read it) goes on with it.
  {
    ListEndJournal next(List());
    ASSERT_TRUE(next.Append({"41"}));
  }
  EXPECT_EQ(ReadAfresh(), (Keys{"3", "5", "17", "40", "41"}));

  // The list written whole again by a save that began after them all: the journal holds for
  // the new version, with none of them.
  WriteList("second version\n");
  ASSERT_TRUE(ends.Fold(ends.Now()));
  EXPECT_TRUE(fs::exists(journal_));
  EXPECT_TRUE(ReadAfresh().empty());
  ASSERT_TRUE(ends.Append({"50"}));
  EXPECT_EQ(ReadAfresh(), Keys{"50"});

  // The list deleted: the journal goes with it.
  fs::remove(list_);
  ASSERT_TRUE(ends.Remove());
  EXPECT_FALSE(fs::exists(journal_));
  EXPECT_TRUE(ends.Remove());  // nothing there: nothing to do

  // No list at the name: nothing can bring an item back, and nothing is written.
  fs::remove(list_);
  EXPECT_TRUE(ends.Append({"60"}));
  EXPECT_FALSE(fs::exists(journal_));
  EXPECT_TRUE(ReadAfresh().empty());
}

TEST_F(ListEndJournalTest, AJournalHoldsOnlyForTheVersionsOfTheListItNames) {
  ListEndJournal ends(List());
  ASSERT_TRUE(ends.Append({"1", "2"}));
  // A crash after the new version was put in place, before the journal went: void.
  WriteList("another version\n");
  EXPECT_TRUE(ReadAfresh().empty());
  // The same size and content again: still another version.
  ListEndJournal fresh(List());
  ASSERT_TRUE(fresh.Append({"7"}));
  WriteList("another version\n");
  EXPECT_TRUE(ReadAfresh().empty());
  // A new journal beside it starts again.
  ListEndJournal third(List());
  ASSERT_TRUE(third.Append({"8"}));
  EXPECT_EQ(ReadAfresh(), Keys{"8"});

  // A version that may not hold every key written while it was being made: the journal is
  // told of it before it is put in place, and holds for both.
  const fs::path temp = dir_ / ".SDLlist_1.next";
  std::ofstream(temp, std::ios::binary) << "a version written while items ended\n";
  struct stat next {};
  ASSERT_EQ(stat(temp.c_str(), &next), 0);
  ASSERT_TRUE(third.Expect(next));
  EXPECT_EQ(ReadAfresh(), Keys{"8"});  // a crash before the rename
  fs::rename(temp, list_);
  EXPECT_EQ(ReadAfresh(), Keys{"8"});  // and after it
  ASSERT_TRUE(third.Append({"9"}));
  EXPECT_EQ(ReadAfresh(), (Keys{"8", "9"}));

  // No journal: nothing to tell.
  ASSERT_TRUE(third.Remove());
  ListEndJournal none(List());
  EXPECT_TRUE(none.Expect(next));
  EXPECT_FALSE(fs::exists(journal_));

  // No list yet: what ends while its first version is written is kept for that version.
  fs::remove(list_);
  ListEndJournal first(List());
  ASSERT_TRUE(first.Append({"20"}));
  EXPECT_EQ(first.Appended(), 1u);
  EXPECT_FALSE(fs::exists(journal_));
  std::ofstream(temp, std::ios::binary) << "the first version\n";
  ASSERT_EQ(stat(temp.c_str(), &next), 0);
  ASSERT_TRUE(first.Expect(next));
  EXPECT_TRUE(ReadAfresh().empty());  // a crash before the rename: no list
  fs::rename(temp, list_);
  EXPECT_EQ(ReadAfresh(), Keys{"20"});
}

TEST_F(ListEndJournalTest, TornAndDamagedRecordsAreSkipped) {
  {
    ListEndJournal ends(List());
    ASSERT_TRUE(ends.Append({"1", "2", "3"}));
  }
  const std::string whole = Bytes(journal_);
  // A record cut short by a crash mid-write, at every length.
  const std::string record = whole.substr(whole.rfind('\n', whole.size() - 2) + 1);
  for (size_t cut = 1; cut < record.size(); ++cut) {
    fs::resize_file(journal_, whole.size());
    Append(journal_, record.substr(0, cut));
    EXPECT_EQ(ReadAfresh(), (Keys{"1", "2", "3"})) << cut;
  }
  // A record whose bytes changed, and lines that are no records, are skipped where they are.
  Append(journal_, "\nk 4\t00000000\n\0\0\0\0\n"s);
  ListEndJournal more(List());
  ASSERT_TRUE(more.Append({"5"}));
  EXPECT_EQ(ReadAfresh(), (Keys{"1", "2", "3", "5"}));
  // A torn tail is cut off before the next record, which therefore reads whole.
  fs::resize_file(journal_, whole.size());
  Append(journal_, record.substr(0, 3));
  {
    ListEndJournal after(List());
    ASSERT_TRUE(after.Append({"6"}));
  }
  EXPECT_EQ(ReadAfresh(), (Keys{"1", "2", "3", "6"}));
  // A damaged head: not a journal at all.
  std::string bytes = Bytes(journal_);
  bytes[2] ^= 1;
  std::ofstream(journal_, std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_TRUE(ReadAfresh().empty());

  // A key that would end its line is never written.
  ListEndJournal ends(List());
  EXPECT_FALSE(ends.Append({"7", "a\nk 8"}));
  EXPECT_EQ(ends.LastErrorCode(), EINVAL);
  EXPECT_FALSE(ends.Append({""}));
}

TEST_F(ListEndJournalTest, NothingButARegularFileAtTheNameIsReadOrWritten) {
  const fs::path target = dir_ / "target";
  std::ofstream(target, std::ios::binary) << "someone's file";
  fs::create_symlink(target, journal_);
  {
    ListEndJournal ends(List());
    EXPECT_FALSE(ends.Append({"1"}));
    EXPECT_EQ(ends.LastErrorCode(), ELOOP);
    EXPECT_TRUE(ends.Read().empty());
    EXPECT_EQ(ends.LastErrorCode(), ELOOP);
    EXPECT_EQ(Bytes(target), "someone's file");
    // The removal takes the link away, never its target.
    EXPECT_TRUE(ends.Remove());
    EXPECT_FALSE(fs::is_symlink(journal_));
    EXPECT_EQ(Bytes(target), "someone's file");
  }
  ASSERT_EQ(mkfifo(journal_.c_str(), 0600), 0);
  {
    ListEndJournal ends(List());
    EXPECT_FALSE(ends.Append({"1"}));  // never waits for a reader
    EXPECT_EQ(ends.LastErrorCode(), EINVAL);
    EXPECT_TRUE(ends.Read().empty());
    EXPECT_EQ(ends.LastErrorCode(), EINVAL);
  }
  fs::remove(journal_);
  fs::create_directory(journal_);
  {
    ListEndJournal ends(List());
    EXPECT_FALSE(ends.Append({"1"}));
    EXPECT_FALSE(ends.Remove());
    EXPECT_FALSE(ends.Fold({}));
  }
  fs::remove(journal_);
  // A link at the list's own name is no list: its journal is never read.
  {
    ListEndJournal ends(List());
    ASSERT_TRUE(ends.Append({"1"}));
  }
  fs::rename(list_, dir_ / "moved");
  fs::create_symlink(dir_ / "moved", list_);
  EXPECT_TRUE(ReadAfresh().empty());
}

TEST_F(ListEndJournalTest, AJournalPastTheBoundIsNeitherReadNorWrittenOn) {
  {
    ListEndJournal ends(List());
    ASSERT_TRUE(ends.Append({"1"}));
  }
  // Longer than any journal written: not read at all.
  const auto whole = fs::file_size(journal_);
  fs::resize_file(journal_, ListEndJournal::kMaxBytes + 1);
  ListEndJournal ends(List());
  EXPECT_TRUE(ends.Read().empty());
  EXPECT_EQ(ends.LastErrorCode(), EFBIG);
  EXPECT_FALSE(ends.Append({"2"}));
  EXPECT_EQ(ends.LastErrorCode(), EFBIG);
  EXPECT_EQ(fs::file_size(journal_), ListEndJournal::kMaxBytes + 1);
  // Up to the bound it is read; an append that would pass it is refused whole.
  fs::resize_file(journal_, whole);
  ListEndJournal near(List());
  Keys keys{"1"};
  for (char c = 'a';; ++c) {
    const int64_t room = ListEndJournal::kMaxBytes - static_cast<int64_t>(fs::file_size(journal_));
    const std::string key(std::min(room, ListEndJournal::BatchBytes) - 20, c);
    ASSERT_TRUE(near.Append({key}));
    keys.insert(key);
    if (room <= ListEndJournal::BatchBytes) break;
  }
  EXPECT_EQ(ReadAfresh(), keys);
  EXPECT_FALSE(near.Append({"12345678901"}));
  EXPECT_EQ(near.LastErrorCode(), EFBIG);
  EXPECT_TRUE(near.PastBoundRefused());
  EXPECT_EQ(ReadAfresh(), keys);
}

// Each whole save keeps in the journal only what ended after it began: however long items go
// on ending during saves, the journal holds one save's ends. A batch too long for a journal
// (the queue's rows removed all at once) is refused whole: the list is written whole instead.
TEST_F(ListEndJournalTest, EachSaveFoldsTheJournalToWhatEndedWhileItWasWritten) {
  ListEndJournal ends(List());
  ASSERT_TRUE(ends.Append({"1", "2"}));
  ListEndJournal::Position since = ends.Now();
  ASSERT_TRUE(ends.Append({"3"}));  // while the save is written
  const fs::path temp = dir_ / ".SDLlist_1.next";
  std::ofstream(temp, std::ios::binary) << "written while 3 ended\n";
  struct stat next {};
  ASSERT_EQ(stat(temp.c_str(), &next), 0);
  ASSERT_TRUE(ends.Expect(next));
  fs::rename(temp, list_);
  EXPECT_EQ(ReadAfresh(), (Keys{"1", "2", "3"}));  // a crash before the fold
  // A fold killed before its rename left its file: the next one goes on past it.
  std::ofstream(dir_ / ".SDLlist_1.ended.fold", std::ios::binary) << "left by a kill";
  ASSERT_TRUE(ends.Fold(since));
  EXPECT_EQ(ReadAfresh(), Keys{"3"});
  EXPECT_FALSE(fs::exists(dir_ / ".SDLlist_1.ended.fold"));
  // Appends go on in the folded journal; a save with no end during it leaves none.
  ASSERT_TRUE(ends.Append({"4"}));
  EXPECT_EQ(ReadAfresh(), (Keys{"3", "4"}));
  since = ends.Now();
  WriteList("after 4\n");
  ASSERT_TRUE(ends.Fold(since));
  EXPECT_TRUE(ReadAfresh().empty());

  // A save that began while another journal file was open keeps all its keys.
  {
    ListEndJournal before(List());
    since = before.Now();
    ASSERT_TRUE(before.Append({"5"}));
  }
  ListEndJournal reopened(List());
  ASSERT_TRUE(reopened.Append({"6"}));
  WriteList("after 6\n");
  ASSERT_TRUE(reopened.Fold(since));
  EXPECT_EQ(ReadAfresh(), (Keys{"5", "6"}));

  // Fifty saves, each with ten ends during it: one save's ends stay.
  for (int save = 0; save < 50; ++save) {
    since = reopened.Now();
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(reopened.Append({std::to_string(save * 10 + k)}));
    WriteList("version " + std::to_string(save) + "\n");
    ASSERT_TRUE(reopened.Fold(since));
  }
  EXPECT_EQ(ReadAfresh().size(), 10u);
  EXPECT_LT(fs::file_size(journal_), 400u);

  const auto size = fs::file_size(journal_);
  const std::vector<std::string> rows(700000, "700000");
  EXPECT_FALSE(reopened.Append(rows));
  EXPECT_EQ(reopened.LastErrorCode(), EFBIG);
  EXPECT_TRUE(reopened.PastBoundRefused());
  EXPECT_EQ(fs::file_size(journal_), size);
}

TEST_F(ListEndJournalTest, AFullDiskIsNeverTakenForAnEndOnDisk) {
  ListEndJournal ends(List());
  ASSERT_TRUE(ends.Append({"1"}));
  const auto size = fs::file_size(journal_);
  {
    // Room for part of the next record only.
    test::FileSizeLimit limit(size + 5);
    EXPECT_FALSE(ends.Append({"2", "3"}));
    EXPECT_EQ(ends.LastErrorCode(), EFBIG);
    EXPECT_FALSE(ends.PastBoundRefused());  // a write that failed, not a refusal
    EXPECT_EQ(ends.Appended(), 1u);
    // Cut back to what was whole.
    EXPECT_EQ(fs::file_size(journal_), size);
    // A new journal that cannot take its head either.
    ListEndJournal other(pf::FolderItem((dir_ / "SDLlist_2").string()));
    std::ofstream(dir_ / "SDLlist_2") << "list\n";
    test::FileSizeLimit none(4);
    EXPECT_FALSE(other.Append({"9"}));
    EXPECT_TRUE(ReadAfresh() == Keys{"1"});
  }
  EXPECT_EQ(ReadAfresh(), Keys{"1"});
  ASSERT_TRUE(ends.Append({"4"}));
  EXPECT_EQ(ReadAfresh(), (Keys{"1", "4"}));
}

}  // namespace

namespace {

using Arrival = ListEndJournal::Arrival;
using EndLine = ListEndJournal::EndLine;

Arrival Item(const std::string& line) {
  return {Arrival::Kind::Item, line, "", false, ""};
}

}  // namespace

// What came into the list: in order, escapes and all, after an older journal's records; kept
// by a fold only when it came after the save began, and not counted for a version that holds
// it already; refused without a list to journal for.
TEST_F(ListEndJournalTest, ArrivalsComeBackInOrderOnceAndAnOlderJournalStillReads) {
  // A journal as an earlier program wrote it: head, list, keys.
  {
    ListEndJournal old(List());
    ASSERT_TRUE(old.Append({"1", "2"}));
  }
  const Arrival batch{Arrival::Kind::Batch, "http://h/a\r\nhttp://h/b\\n\tx", "http://r/\t1", true,
                      "7.1"};
  const Arrival item = Item(
      "http://h/1\0\1\0\1\0\1"
      "7\0\1"s);
  ListEndJournal ends(List());
  ASSERT_TRUE(ends.Arrive({item, batch}));
  ASSERT_TRUE(ends.Append({"3"}));
  ASSERT_TRUE(ends.Arrive({Item("second")}));
  ListEndJournal::Contents got = ListEndJournal(List()).ReadAll();
  EXPECT_EQ(got.ended, (Keys{"1", "2", "3"}));
  EXPECT_EQ(got.arrived, (std::vector<Arrival>{item, batch, Item("second")}));

  // The batch read: its items in the same append, it waits no more.
  ASSERT_TRUE(ends.Arrive({Item("from the batch"), {Arrival::Kind::Done, "", "", false, "7.1"}}));
  EXPECT_EQ(ListEndJournal(List()).ReadAll().arrived,
            (std::vector<Arrival>{item, Item("second"), Item("from the batch")}));
  // A save that began after the first two: it holds them, and whichever version a crash
  // leaves, they come once.
  const ListEndJournal::Position since = ends.Now();
  ASSERT_TRUE(ends.Arrive({Item("during the save")}));
  const fs::path temp = dir_ / ".SDLlist_1.next";
  std::ofstream(temp, std::ios::binary) << "the version with the first arrivals\n";
  struct stat next {};
  ASSERT_EQ(stat(temp.c_str(), &next), 0);
  ASSERT_TRUE(ends.Expect(next, since));
  EXPECT_EQ(ListEndJournal(List()).ReadAll().arrived.size(), 4u);  // the old version
  fs::rename(temp, list_);
  EXPECT_EQ(ListEndJournal(List()).ReadAll().arrived,
            std::vector<Arrival>{Item("during the save")});
  ASSERT_TRUE(ends.Fold(since));
  got = ListEndJournal(List()).ReadAll();
  EXPECT_EQ(got.arrived, std::vector<Arrival>{Item("during the save")});
  EXPECT_TRUE(got.ended.empty());

  // No list at the name: no journal would hold for it.
  fs::remove(list_);
  ListEndJournal none(List());
  EXPECT_FALSE(none.Arrive({Item("x")}));
  EXPECT_EQ(none.LastErrorCode(), ENOENT);
  // Too long a batch is refused whole.
  WriteList("again\n");
  const int64_t bound = ListEndJournal::BatchBytes;
  ListEndJournal::BatchBytes = 64;
  EXPECT_FALSE(none.Arrive({Item(std::string(80, 'u'))}));
  EXPECT_TRUE(none.PastBoundRefused());
  ListEndJournal::BatchBytes = bound;
}

// An end with its line stays untold until its told mark, through folds, once however often it
// was journaled; a told end is an ended key all the same.
TEST_F(ListEndJournalTest, AnEndsLineIsKeptUntilItIsMarkedTold) {
  const EndLine a{"4",
                  {"OK", "http://u:p@h/a", "a.bin", "1 KB", "note\tx"},
                  {{"20261228_log.txt", 7}, {"backuplog.txt", 120}}};
  const EndLine b{"5", {"Error 404", "http://h/b", "", "", ""}, {{"20261228_log.txt", 0}}};
  ListEndJournal ends(List());
  ASSERT_TRUE(ends.AppendEnd(a));
  ASSERT_TRUE(ends.AppendEnd(b));
  ASSERT_TRUE(ends.AppendEnd(a));  // the same end again
  ListEndJournal::Contents got = ListEndJournal(List()).ReadAll();
  EXPECT_EQ(got.ended, (Keys{"4", "5"}));
  EXPECT_EQ(got.untold, (std::vector<EndLine>{a, b}));

  ASSERT_TRUE(ends.Told("5"));
  EXPECT_EQ(ListEndJournal(List()).ReadAll().untold, std::vector<EndLine>{a});
  // A fold after both keeps the untold line (and so its end), not the told one.
  const ListEndJournal::Position since = ends.Now();
  WriteList("second version\n");
  ASSERT_TRUE(ends.Fold(since));
  got = ListEndJournal(List()).ReadAll();
  EXPECT_EQ(got.untold, std::vector<EndLine>{a});
  EXPECT_EQ(got.ended, Keys{"4"});
  ASSERT_TRUE(ends.Told("4"));
  const ListEndJournal::Position later = ends.Now();
  WriteList("third version\n");
  ASSERT_TRUE(ends.Fold(later));
  got = ListEndJournal(List()).ReadAll();
  EXPECT_TRUE(got.untold.empty());
  EXPECT_TRUE(got.ended.empty());
}
