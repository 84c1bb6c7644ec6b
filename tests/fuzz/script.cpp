// A user script: compiled, and when it compiles, run under a small step and memory budget so
// that every run ends quickly.
#include <string>

#include "FuzzSupport.h"
#include "platform/script/Script.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureCoreApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pf::Script script;
  script.Source = std::string(fuzz::Bytes(data, size));
  script.StepLimit = 200'000;
  script.MemoryLimit = 32u << 20;
  script.Input = [](const std::string&) { return std::string(); };
  script.Print = [](const std::string&) {};
  script.CompilerError = [](int32_t, int32_t, const std::string&) {};
  script.RuntimeError = [](int32_t, const pf::ScriptRuntimeError&) {};
  (void)script.Run();
  return 0;
}
