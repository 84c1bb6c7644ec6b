// The settings file as start-up reads it: lines, the version rules, the values; what is
// written back from the record must read back to the same file.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "prefs/LineText.h"
#include "prefs/PrefFile.h"
#include "prefs/prefa.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> lines = prefs::SplitLines(fuzz::Bytes(data, size));
  (void)prefs::CheckPrefVersion(lines.size() > 0 ? lines[0] : "", lines.size() > 1 ? lines[1] : "");
  prefa pref;
  prefs::ReadPrefValues(lines, pref);
  const std::string written = prefs::ComposePrefFile(pref);
  prefa again;
  prefs::ReadPrefValues(prefs::SplitLines(written), again);
  fuzz::Expect(prefs::ComposePrefFile(again) == written,
               "a written settings file reads back otherwise");
  return 0;
}
