// The names a transfer saves under: from a Content-Disposition value, a request path and the
// guess hidden in a query. Whatever a server sends, the name is one path component.
#include <string>

#include "FuzzSupport.h"
#include "transfer/FileNameGuess.h"

namespace {

void ExpectSafe(const std::string& name) {
  fuzz::Expect(name.find('/') == std::string::npos, "a name holds a slash");
  fuzz::Expect(name.find('\0') == std::string::npos, "a name holds NUL");
  fuzz::Expect(name != "." && name != "..", "a name is a dot folder");
  fuzz::Expect(name.size() <= 255, "a name longer than 255 bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::Bytes(data, size));
  ExpectSafe(transfer::NameFromContentDisposition(text));
  ExpectSafe(transfer::NameFromPath(text));
  (void)transfer::MP_FileNameGuess(text, true);
  (void)transfer::MP_FileNameGuess(text, false);
  return 0;
}
