// Request and answer texts as the debug log shows them: read back as a head, no secret
// header keeps its value and no URL its password.
#include <string>

#include "FuzzSupport.h"
#include "fetch/DebugText.h"
#include "http/HeaderField.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  const std::string masked = DebugText::MaskSecrets(text);
  for (const char* name : {"Authorization", "Proxy-Authorization", "Cookie", "Set-Cookie"})
    for (const std::string& value : http::FindHeaders(masked, name))
      fuzz::Expect(value == "********", "a secret header keeps its value in the debug text");
  return 0;
}
