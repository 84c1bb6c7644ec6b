// A URL-translation script file as the loader reads it: its header, its stages cut at
// "//-Split-", and the option markers filled in from stored values. Input: the file's text,
// then the stored values of slot 1 (popup, check box, text), 0xFF before each.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "scripts/ScriptHeader.h"
#include "scripts/ScriptOptionDeclaration.h"
#include "scripts/ScriptOptionFile.h"
#include "scripts/ScriptOptionGuard.h"
#include "scripts/ScriptStage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(fuzz::Bytes(data, size), 4);
  const std::string& text = parts[0];
  (void)ScriptHeader::ScriptName(text);
  (void)ScriptHeader::DisplayName(text);
  (void)ScriptHeader::Description(text);
  (void)ParseScriptOptionSpec(ScriptHeader::OptionSpec(text));

  ScriptOptionFile::Options options;
  const char kinds[] = {'P', 'C', 'T'};
  for (int k = 0; k < 3; ++k)
    if (!parts[1 + k].empty())
      options.Value(ScriptOptionFile::Key("a.usc", kinds[k], 1),
                    ScriptOptionFile::StoredValue(parts[1 + k]));
  const ScriptOptionGuard guard("a.usc", options);
  const std::vector<std::string> stages = ScriptStage::Cut(text);
  fuzz::Expect(!stages.empty(), "a script without a stage");
  for (const std::string& stage : stages) (void)guard.Apply(stage);
  return 0;
}
