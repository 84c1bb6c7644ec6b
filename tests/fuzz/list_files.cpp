// The one-entry-a-line files of the preference folder and what reads their lines: the header
// sets, the proxy list, the filter sets' word and pattern tests, and a script's listing and
// option declaration. Input: file text, 0xFF, a URL for the filter tests.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "http/CustomHeader.h"
#include "http/RandomProxy.h"
#include "links/FilterModule.h"
#include "platform/core/MsgBox.h"
#include "prefs/LineText.h"
#include "scripts/ScriptOptionDeclaration.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pf::SetMsgBoxSink([](const std::string&) {});  // a rejected pattern is no finding
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(fuzz::Bytes(data, size), 2);
  const std::string& text = parts[0];
  const std::string& url = parts[1];

  const std::vector<std::string> lines = prefs::SplitLines(text);
  for (const std::string& line : lines)
    fuzz::Expect(line.find_first_of("\r\n") == std::string::npos, "a line holds a line end");
  (void)prefs::LeadingInt32(text);

  const std::vector<std::string> sets = myglobal::MG_CustomHeaderParse(text);
  fuzz::Expect(!sets.empty(), "no header set, not even the default one");
  for (int select = -1; select <= static_cast<int>(sets.size()); ++select) {
    myglobal::HeaderSlots slots;
    myglobal::MG_CustomHeaderApply(sets, select, slots);
  }

  for (size_t pick : {size_t{0}, size_t{SIZE_MAX}}) {
    (void)myglobal::MG_RandomProxy(myglobal::kRandomProxy, text, [pick](size_t count) {
      return pick < count ? pick : count - 1;
    });
  }

  for (const std::string& line : lines) {
    (void)FilterModule::MP_PickUpURL(line, url);
    (void)FilterModule::MP_RegEX(url, line);
  }

  const ScriptListing listing = ReadScriptListing(text);
  (void)ParseScriptOptionSpec(listing.spec);
  (void)ParseScriptOptionSpec(text);
  return 0;
}
