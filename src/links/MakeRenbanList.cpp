#include "links/MakeRenbanList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/LogModule.h"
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

// The bytes of URL text all passes of one pattern may go through together (64 MiB).
constexpr int64_t kRenbanWorkCap = int64_t{64} << 20;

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

// The number of values, kRenbanListCap + 1 standing for "more than the cap".
int64_t Count(const Range& r) {
  if (r.tooLarge) return kRenbanListCap + 1;
  if (r.to < r.from) return 0;
  const uint64_t span = static_cast<uint64_t>(r.to) - static_cast<uint64_t>(r.from);
  return span >= static_cast<uint64_t>(kRenbanListCap) ? kRenbanListCap + 1
                                                       : static_cast<int64_t>(span) + 1;
}

int64_t PassCount(std::string_view url) {
  const int64_t opening = pf::CountFieldsB(url, "[") - 1;
  return opening == pf::CountFieldsB(url, "]") - 1 ? opening : 0;
}

enum class Refusal { None, Descending, TooMany, TooLarge };

// What the passes will make of url's own entries, worked out on one representative entry
// per pass: every entry of a pass has the same later ranges, since values hold no brackets.
// Besides the count, the bytes the passes go through are bounded, so that a long URL full of
// one-value ranges cannot keep the thread busy for minutes or fill the memory.
Refusal Check(std::string_view url, const Range& first) {
  int64_t total = Count(first);
  if (total == 0) return Refusal::Descending;
  if (total > kRenbanListCap) return Refusal::TooMany;
  std::string entry = first.prefix + "0" + first.suffix;
  int64_t work = total * static_cast<int64_t>(entry.size());
  for (int64_t pass = PassCount(url); pass > 0 && HasBrackets(entry); --pass) {
    const Range next = Split(entry);
    const int64_t n = Count(next);
    if (n == 0) return Refusal::Descending;
    if (n > kRenbanListCap || total > kRenbanListCap / n) return Refusal::TooMany;
    total *= n;
    entry = next.prefix + "0" + next.suffix;
    work += total * static_cast<int64_t>(entry.size());
    if (work > kRenbanWorkCap) return Refusal::TooLarge;
  }
  return work > kRenbanWorkCap ? Refusal::TooLarge : Refusal::None;
}

void Refuse(Refusal why, std::string_view url) {
  std::string reason = "end below start: ";
  if (why == Refusal::TooMany) reason = "more than " + std::to_string(kRenbanListCap) + " URLs: ";
  if (why == Refusal::TooLarge) reason = "too long a text: ";
  LogModule::MG_ErrorLogPrint("Sequence Error - MG_MakeRenbanList " + reason + std::string(url));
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

}  // namespace

std::string MG_MakeRenbanList(std::string_view url, std::vector<std::string>& list,
                              int32_t paddingMode) {
  const bool pad = Padding(paddingMode);
  const bool shift = pf::ShiftKey();
  if (shift && Pref.Renbantenkai == 1) return std::string(url);
  if (!shift && Pref.Renbantenkai == 0) return std::string(url);
  if (!HasBrackets(url)) return std::string(url);
  if (RangeText(url).find('-') == std::string::npos) return std::string(url);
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
      } else if (const Range r = Split(entry); Count(r) > kRenbanListCap) {
        // Only an entry the caller had before can get here: its own pattern was checked.
        Refuse(Refusal::TooMany, entry);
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
