// Sequence URLs ("[1-20]", "[a-f]") as typed, pasted or handed over by another program.
// Input: one byte choosing the padding mode, then the URL.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/myglobal.h"
#include "links/MakeRenbanList.h"
#include "links/RomanRenban.h"
#include "platform/ui/Desktop.h"
#include "prefs/Pref.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static pf::KeyboardOverride keys(false, false, false);
  myglobal::Pref.Renbantenkai = 1;
  myglobal::Pref.ErrorLogCheck = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view url = fuzz::Bytes(data, size);
  const int32_t padding = fuzz::TakeByte(url) % 3;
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
