/*
 * Loads the filter records and decides for one URL at a time whether a record keeps it.
 * MG_FilterSet must have filled p_FilterSet before MG_Filtering can find a set; MG_Filtering
 * parses the chosen line anew on each call and lets Keep combine the extension, include and
 * exclude results. Failures lean towards keeping the URL, and their messages pass through
 * ReportOnce, whose memory MG_FilterSet empties on each load.
 */
#include "links/FilterModule.h"

#include <sys/stat.h>

#include <set>

#include "links/YieldSlice.h"
#include "platform/core/MsgBox.h"
#include "platform/io/BinaryStream.h"
#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"
#include "platform/text/Numbers.h"
#include "platform/text/RegEx.h"
#include "prefs/LineText.h"
#include "prefs/PreferenceFolder.h"

namespace FilterModule {

std::vector<std::string> p_FilterSet;

namespace {

constexpr std::string_view kFieldSeparator = "\x02";
constexpr std::string_view kYen = "\xC2\xA5";

// Messages already shown since the last load: a bad index or pattern fails for every URL of
// an import, and one box is enough to tell the user.
std::set<std::string>& Reported() {
  static std::set<std::string> reported;
  return reported;
}

void ReportOnce(const std::string& text) {
  // The insert answers whether the text is new, so the test and the remembering are one step.
  if (Reported().insert(text).second) pf::MsgBox(text);
}

// Everything the decision needs from one record.
struct FilterSetRecord {
  int32_t extensionMode = 0;  // 0 keep listed, 1 drop listed, other: no extension test
  std::vector<std::string> extensions;
  bool includeOn = false;
  std::string includeWords;
  bool excludeOn = false;
  std::string excludeWords;
  bool includeRegex = false;
  bool excludeRegex = false;
  int32_t combination = 0;  // 0 AND, other OR

  explicit FilterSetRecord(std::string_view line) {
    auto field = [&](int n) { return pf::NthFieldB(line, kFieldSeparator, n); };
    extensionMode = prefs::LeadingInt32(field(2));
    const std::string list = field(3);
    const int64_t count = pf::CountFieldsB(list, ",");
    for (int64_t i = 1; i <= count; ++i) {
      std::string item = pf::NthFieldB(list, ",", i);
      if (item.empty()) continue;
      // "/" stays bare so that it matches URLs ending in a slash; other items get a dot: "zip,/"
      // gives ".zip" and "/".
      extensions.push_back(item == "/" ? item : "." + item);
    }
    includeOn = field(4) == "1";
    includeWords = field(5);
    excludeOn = field(6) == "1";
    excludeWords = field(7);
    includeRegex = pf::Val(field(8)) == 1;
    excludeRegex = pf::Val(field(9)) == 1;
    combination = prefs::LeadingInt32(field(10));
  }
};

bool Occurs(std::string_view word, std::string_view url) {
  // An empty word is refused before the search, so a stray comma in a word list cannot count as a
  // hit.
  return !word.empty() && pf::InStr(url, word) > 0;
}

bool WordsHit(std::string_view words, bool regex, std::string_view url) {
  // With the regex switch on, the whole field is one pattern and its commas belong to it.
  // Otherwise commas separate alternatives and ";" joins words that must all occur: "a;b,c" hits
  // on a and b together, or on c alone.
  if (regex) return MP_RegEX(url, words);
  links::YieldSlice slice;
  const int64_t count = pf::CountFieldsB(words, ",");
  for (int64_t i = 1; i <= count; ++i) {
    const std::string item = pf::NthFieldB(words, ",", i);
    const bool hit =
        item.find(';') != std::string::npos ? MP_PickUpURL(item, url) : Occurs(item, url);
    if (hit) return true;
    slice.Pass();
  }
  return false;
}

bool ExtensionHit(const FilterSetRecord& set, std::string_view url) {
  if (set.extensionMode != 0 && set.extensionMode != 1) return false;
  for (const std::string& entry : set.extensions)
    if (pf::EndsWithText(url, entry)) return true;
  return false;
}

// The include branch is tested first, so the exclude branch decides only while include is off.
// Example for mode 0 with the extension zip, include word "foo" and exclude word "bar": under AND
// "foo.zip" is kept, "foo.txt" and "foobar.zip" are dropped; under OR "foo.txt" is kept too, while
// "foobar.zip" is still dropped by the exclude word.
bool Keep(const FilterSetRecord& set, std::string_view url) {
  const bool e = ExtensionHit(set, url);
  const bool i = set.includeOn && WordsHit(set.includeWords, set.includeRegex, url);
  const bool x = set.excludeOn && WordsHit(set.excludeWords, set.excludeRegex, url);
  const bool andMode = set.combination == 0;
  switch (set.extensionMode) {
    case 0:
      if (set.includeOn) return andMode ? (e && i && !x) : ((e || i) && !x);
      if (set.excludeOn) return andMode ? (e && !x) : !x;
      return e;
    case 1:
      if (set.includeOn) return i || !e;
      if (set.excludeOn) return andMode ? !(e && x) : (!e && !x);
      return !e;
    default:
      if (set.includeOn) return i;
      if (set.excludeOn) return !x;
      return true;
  }
}

bool IsRegularFile(const pf::FolderItem& file) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file passes; a failing stat counts as not
  // regular.
  return stat(file.NativePath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void MG_FilterSet() {
  // Emptied before anything can fail, so each early return below leaves an empty list.
  p_FilterSet.clear();
  Reported().clear();
  const pf::FolderItem file = prefs::PreferenceFolder::Ensure().Child(kFilterPrefFileName);
  // A FIFO or a device in its place must not hang the start-up.
  if (!file.Exists() || !IsRegularFile(file)) return;
  std::unique_ptr<pf::BinaryStream> stream = pf::BinaryStream::Open(file);
  if (!stream) return;
  const std::string text = stream->ReadAll();
  if (stream->LastErrorCode() != 0) return;
  // Filled apart from p_FilterSet because the loop yields: another thread that filters meanwhile
  // finds an empty list, not a half-filled one.
  std::vector<std::string> sets;
  links::YieldSlice slice;
  for (std::string& line : prefs::SplitLines(text)) {
    if (!line.empty()) sets.push_back(std::move(line));
    slice.Pass();
  }
  p_FilterSet = std::move(sets);
}

std::string MG_Filtering(std::string_view url, int32_t index) {
  if (url.empty()) return "";
  if (index < 0) return std::string(url);
  // The negative case has to be gone by now, since the cast would turn it into a huge index.
  if (static_cast<size_t>(index) >= p_FilterSet.size()) {
    ReportOnce("Error<MG_Filterring>");
    return std::string(url);
  }
  // Starts as true so that an exception while parsing or testing the record keeps the URL instead
  // of losing it.
  bool keep = true;
  try {
    // A copy: the main thread may reload the list while a word test yields.
    const FilterSetRecord set{std::string(p_FilterSet[static_cast<size_t>(index)])};
    keep = Keep(set, url);
  } catch (const std::exception&) {
    ReportOnce("Error<MG_Filterring>");
  }
  return keep ? std::string(url) : "";
}

bool MP_PickUpURL(std::string_view words, std::string_view url) {
  links::YieldSlice slice;
  const int64_t count = pf::CountFieldsB(words, ";");
  bool any = false;
  for (int64_t i = 1; i <= count; ++i) {
    const std::string part = pf::NthFieldB(words, ";", i);
    if (part.empty()) continue;
    // One missing part settles the answer, so the remaining parts are not searched.
    if (!Occurs(part, url)) return false;
    any = true;
    slice.Pass();
  }
  return any;
}

bool MP_RegEX(std::string_view url, std::string_view pattern) {
  // The yen sign is replaced before the pattern is compiled, so "¥d+" is matched as "\d+". For a
  // rejected pattern the false below means that an include test finds nothing and an exclude test
  // drops nothing.
  pf::RegEx re(pf::ReplaceAllB(pattern, kYen, "\\"));
  if (!re.IsValid()) {
    ReportOnce(re.ErrorText());
    return false;
  }
  return re.Matches(url);
}

}  // namespace FilterModule
