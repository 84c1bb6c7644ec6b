#include "links/MakeRenbanList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/IntakeRefusals.h"
#include "app/LogModule.h"
#include "http/Url.h"
#include "links/RomanRenban.h"
#include "links/YieldSlice.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"
#include "platform/text/Numbers.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Desktop.h"
#include "prefs/Pref.h"

namespace myglobal {

namespace {

// The pieces of a text around its first bracket pair.
struct Range {
  std::string prefix;  // before the first "["
  std::string suffix;  // after the first "]" of the whole text
  std::string start;
  std::string end;
  bool letters = false;
  int64_t from = 0;
  int64_t to = 0;
  bool tooLarge = false;  // letter values past what a Double holds exactly
};

bool HasBrackets(std::string_view text) {
  return text.find('[') != std::string_view::npos && text.find(']') != std::string_view::npos;
}

std::string RangeText(std::string_view text) {
  const std::string inner =
      pf::NthFieldB(pf::NthFieldB(pf::MidB(text, pf::InStrB(text, "[") + 1), "[", 1), "]", 1);
  std::string compact;
  for (const char c : inner)
    if (c != ' ' && c != '\t') compact.push_back(c);
  return compact;
}

// Val's number held inside 64 bits (fractions cut off).
int64_t ToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (value <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

int64_t LetterValue(std::string_view text, bool& tooLarge) {
  const double value = RomanRenban::MP_KanaToSuji(text);
  if (value >= RomanRenban::kLargestExactValue) tooLarge = true;
  return static_cast<int64_t>(std::min(value, RomanRenban::kLargestExactValue));
}

Range Split(std::string_view text) {
  Range r;
  const std::string range = RangeText(text);
  r.prefix = pf::NthFieldB(text, "[", 1);
  r.suffix = pf::MidB(text, pf::InStrB(text, "]") + 1);
  r.start = pf::NthFieldB(range, "-", 1);
  r.end = pf::NthFieldB(range, "-", 2);
  r.letters = !r.start.empty() && static_cast<unsigned char>(r.start[0]) >= 58;
  if (r.letters) {
    r.from = LetterValue(r.start, r.tooLarge);
    r.to = LetterValue(r.end, r.tooLarge);
  } else {
    r.from = ToInt64(pf::Val(r.start));
    r.to = ToInt64(pf::Val(r.end));
  }
  return r;
}

// A count past the entry bound is past it whatever its exact value: kRenbanEntryCap + 1
// stands for all of them.
constexpr int64_t kPastTheBound = kRenbanEntryCap + 1;

// The number of values.
int64_t Count(const Range& r) {
  if (r.tooLarge) return kPastTheBound;
  if (r.to < r.from) return 0;
  const uint64_t span = static_cast<uint64_t>(r.to) - static_cast<uint64_t>(r.from);
  return span >= static_cast<uint64_t>(kRenbanEntryCap) ? kPastTheBound
                                                        : static_cast<int64_t>(span) + 1;
}

// The passes after the first range: one per "[" when the brackets pair up and there is more
// than one range, else none.
int64_t PassCount(std::string_view url) {
  const int64_t opening = pf::CountFieldsB(url, "[") - 1;
  if (opening != pf::CountFieldsB(url, "]") - 1) return 0;
  return opening > 1 ? opening : 0;
}

// An entry of r as long as its longest one (the value as wide as the widest it takes).
std::string Widest(const Range& r) {
  const size_t width = r.letters ? std::max(r.start.size(), r.end.size())
                                 : std::max(r.start.size(), std::to_string(r.to).size());
  return r.prefix + std::string(std::max<size_t>(width, 1), '0') + r.suffix;
}

enum class Refusal { None, Descending, TooLarge };

// The memory an entry like `entry` takes.
int64_t Cost(const std::string& entry) {
  return static_cast<int64_t>(entry.size()) + kRenbanEntryCost;
}

// What the passes will make of url's own entries, worked out on one representative entry
// per pass: every entry of a pass has the same later ranges, since values hold no brackets.
// Both bounds are checked before anything is made, the memory one over every pass.
Refusal Check(std::string_view url, const Range& first) {
  int64_t total = Count(first);
  if (total == 0) return Refusal::Descending;
  if (total > kRenbanEntryCap) return Refusal::TooLarge;
  std::string entry = Widest(first);
  if (total > kRenbanMemoryCap / Cost(entry)) return Refusal::TooLarge;
  int64_t memory = total * Cost(entry);
  for (int64_t pass = PassCount(url); pass > 0 && HasBrackets(entry); --pass) {
    const Range next = Split(entry);
    const int64_t n = Count(next);
    if (n == 0) return Refusal::Descending;
    if (n > kRenbanEntryCap / total) return Refusal::TooLarge;
    total *= n;
    entry = Widest(next);
    if (total > (kRenbanMemoryCap - memory) / Cost(entry)) return Refusal::TooLarge;
    memory += total * Cost(entry);
  }
  return Refusal::None;
}

// A refusal goes to the error log; one for size is also told to the user, since the error log
// may be off and the URLs would otherwise vanish without a word.
void Refuse(Refusal why, std::string_view url) {
  const std::string shown = http::RemoveUserInfoInText(url);
  if (why == Refusal::Descending) {
    LogModule::MG_ErrorLogPrint("Sequence Error - MG_MakeRenbanList end below start: " + shown);
    return;
  }
  LogModule::MG_ErrorLogPrint("Sequence Error - MG_MakeRenbanList more than " +
                              std::to_string(kRenbanEntryCap) + " URLs or " +
                              std::to_string(kRenbanMemoryCap >> 30) + " GiB of them: " + shown);
  // A pattern can be as long as a URL may be: the alert shows its beginning.
  constexpr int64_t kShownCharacters = 200;
  IntakeRefusals::Refuse(std::string(kRenbanTooLargeText) +
                         IntakeRefusals::Head(shown, kShownCharacters));
}

// Appends the values of r's range (steps of the numeric and the letter forms).
void Expand(std::vector<std::string>& list, Range r, bool pad) {
  if (r.letters) {
    RomanRenban::MG_RomaRenban(list, r.start, r.end, r.prefix, r.suffix, pad);
    return;
  }
  const std::string last = std::to_string(r.to);
  const int64_t excess = pf::Len(r.start) - static_cast<int64_t>(last.size());
  for (int64_t i = 0; i < excess && r.start[static_cast<size_t>(i)] == '0'; ++i)
    r.prefix.push_back('0');
  links::YieldSlice slice;
  if (r.to < r.from) return;
  for (int64_t i = r.from;; ++i) {
    std::string digits = std::to_string(i);
    if (pad && digits.size() < last.size()) digits.insert(0, last.size() - digits.size(), '0');
    std::string entry;
    entry.reserve(r.prefix.size() + digits.size() + r.suffix.size());
    entry.append(r.prefix).append(digits).append(r.suffix);
    list.push_back(std::move(entry));
    slice.Pass();
    if (i == r.to) break;  // never steps past the end, not even at the largest value
  }
}

bool Padding(int32_t paddingMode) {
  if (paddingMode == 0) return Pref.RenbanAddZero == 0;
  return paddingMode == 1;
}

// Whether url is taken as a sequence URL just now.
bool Expands(std::string_view url) {
  const bool shift = pf::ShiftKey();
  if (shift && Pref.Renbantenkai == 1) return false;
  if (!shift && Pref.Renbantenkai == 0) return false;
  if (!HasBrackets(url)) return false;
  return RangeText(url).find('-') != std::string::npos;
}

}  // namespace

std::optional<RenbanSize> MG_RenbanSize(std::string_view url) {
  if (!Expands(url)) return std::nullopt;
  const Range first = Split(url);
  if (Check(url, first) != Refusal::None) return RenbanSize{};
  // The same walk as Check's, keeping the last pass's figures: those entries are the URLs.
  int64_t total = Count(first);
  std::string entry = Widest(first);
  for (int64_t pass = PassCount(url); pass > 0 && HasBrackets(entry); --pass) {
    const Range next = Split(entry);
    total *= Count(next);
    entry = Widest(next);
  }
  return RenbanSize{total, total * static_cast<int64_t>(entry.size())};
}

std::string MG_MakeRenbanList(std::string_view url, std::vector<std::string>& list,
                              int32_t paddingMode) {
  const bool pad = Padding(paddingMode);
  if (!Expands(url)) return std::string(url);
  pf::CatchAtEnd("MG_MRList", [&] {
    const Range first = Split(url);
    if (const Refusal why = Check(url, first); why != Refusal::None) {
      Refuse(why, url);
      return;
    }
    Expand(list, first, pad);
    for (int64_t pass = PassCount(url); pass > 0; --pass) {
      // Once no entry holds a pair, the remaining passes would only copy the list.
      if (std::none_of(list.begin(), list.end(), HasBrackets)) break;
      MP_MakeRenbanList(list, pad);
    }
  });
  return "";
}

void MP_MakeRenbanList(std::vector<std::string>& list, bool pad) {
  // Removing each expanded entry in place would make a pass quadratic: the entries that stay
  // keep their order, and the new ones follow them in the order of the entries they came from.
  pf::CatchAtEnd("MP_MRList", [&] {
    links::YieldSlice slice;
    std::vector<std::string> kept;
    std::vector<std::string> added;
    // Copies, so that the list is whole when an error ends the pass.
    for (const std::string& entry : list) {
      if (!HasBrackets(entry)) {
        kept.push_back(entry);
      } else if (const Range r = Split(entry);
                 Count(r) > kRenbanEntryCap || Count(r) > kRenbanMemoryCap / Cost(Widest(r))) {
        // Only an entry the caller had before can get here: its own pattern was checked.
        Refuse(Refusal::TooLarge, entry);
        kept.push_back(entry);
      } else {
        Expand(added, r, pad);
      }
      slice.Pass();
    }
    kept.reserve(kept.size() + added.size());
    for (std::string& entry : added) kept.push_back(std::move(entry));
    list = std::move(kept);
  });
}

}  // namespace myglobal
