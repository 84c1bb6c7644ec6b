// Sequence URLs ("[1-20]", "[a-f]") as typed, pasted or handed over by another program.
// Input: one byte choosing the padding mode, then the URL.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/myglobal.h"
#include "links/MakeRenbanList.h"
#include "links/RomanRenban.h"
#include "platform/text/Fields.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Desktop.h"
#include "prefs/Pref.h"

namespace {

// A pattern of a few bytes can stand for a million URLs, and building them takes a tenth of a
// second: inputs past this much URL text are left out so that a short run explores. The text
// bound itself is covered by the unit tests.
constexpr double kExploredText = 1 << 20;

// The values of the range that follows a "[" (up to the next bracket), read as the expansion
// reads them; at least 1.
double Values(std::string_view afterOpening) {
  std::string range;
  for (const char c : afterOpening.substr(0, afterOpening.find_first_of("[]")))
    if (c != ' ' && c != '\t') range.push_back(c);
  const std::string start = pf::NthFieldB(range, "-", 1);
  const std::string end = pf::NthFieldB(range, "-", 2);
  const bool letters = !start.empty() && static_cast<unsigned char>(start[0]) >= 58;
  const double from = letters ? RomanRenban::MP_KanaToSuji(start) : pf::Val(start);
  const double to = letters ? RomanRenban::MP_KanaToSuji(end) : pf::Val(end);
  const double values = to - from + 1;
  return values >= 1 ? values : 1;  // also for NaN
}

// About the URL text url expands to, followed as the expansion goes: the first range, then
// one pass per "[" when there are several and they pair up with the "]", each pass on one
// entry that stands for all (values hold no brackets). A suffix begins after the first "]",
// which may come before the first "[", so a pass can meet the same range again.
double TextAtMost(std::string_view url) {
  const auto count = [&](char c) { return std::count(url.begin(), url.end(), c); };
  const int64_t passes = count('[') == count(']') && count('[') > 1 ? count('[') : 0;
  std::string entry(url);
  double urls = 1;
  double text = 0;
  for (int64_t pass = 0; pass <= passes && text <= kExploredText; ++pass) {
    const size_t open = entry.find('[');
    const size_t close = entry.find(']');
    if (open == std::string::npos || close == std::string::npos) break;
    urls *= Values(std::string_view(entry).substr(open + 1));
    entry = entry.substr(0, open) + "0" + entry.substr(close + 1);
    text += urls * static_cast<double>(entry.size());
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static pf::KeyboardOverride keys(false, false, false);
  myglobal::Pref.Renbantenkai = 1;
  myglobal::Pref.ErrorLogCheck = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view url = fuzz::Bytes(data, size);
  const int32_t padding = fuzz::TakeByte(url) % 3;
  if (TextAtMost(url) > kExploredText) return -1;  // not kept in the corpus either
  std::vector<std::string> list;
  const std::string answer = myglobal::MG_MakeRenbanList(url, list, padding);
  int64_t memory = 0;
  for (const std::string& entry : list)
    memory += static_cast<int64_t>(entry.size()) + myglobal::kRenbanEntryCost;
  fuzz::Expect(static_cast<int64_t>(list.size()) <= myglobal::kRenbanEntryCap &&
                   memory <= myglobal::kRenbanMemoryCap,
               "a pattern yields more URLs than the bounds");
  if (answer == url && !answer.empty())
    fuzz::Expect(list.empty(), "a URL taken as it is was expanded too");
  (void)RomanRenban::MP_KanaToSuji(url);
  return 0;
}
