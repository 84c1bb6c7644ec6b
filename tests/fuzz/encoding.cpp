// The encodings: the guess of a page's encoding, the look-up of a charset name, and every
// conversion. Input: one byte choosing the two encodings, then the bytes.
#include <string>

#include "FuzzSupport.h"
#include "platform/text/Converter.h"
#include "platform/text/Encoding.h"
#include "platform/text/JapaneseGuess.h"
#include "platform/text/Utf8.h"

namespace {

constexpr int kEncodings = static_cast<int>(pf::Encoding::Id::ASCII) + 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const int fromId = provider.ConsumeIntegralInRange(0, kEncodings - 1);
  const int toId = provider.ConsumeIntegralInRange(0, kEncodings - 1);
  const std::string bytes = provider.ConsumeRemainingBytesAsString();
  const pf::Encoding from(static_cast<pf::Encoding::Id>(fromId));
  const pf::Encoding to(static_cast<pf::Encoding::Id>(toId));

  (void)pf::Encoding::FromInternetName(bytes);
  const pf::Encoding guessed = pf::GuessJapaneseEncoding(bytes);
  if (guessed) {
    const pf::Conversion utf8 = pf::Convert(bytes, guessed, pf::Encodings::UTF8);
    fuzz::Expect(pf::IsValidUtf8(utf8.bytes), "a guessed page converts to invalid UTF-8");
  }
  const pf::Conversion c = pf::Convert(bytes, from, to);
  if (to == pf::Encodings::UTF8 && from)
    fuzz::Expect(pf::IsValidUtf8(c.bytes), "a conversion to UTF-8 gives invalid UTF-8");
  if (const std::optional<std::string> exact = pf::ConvertExact(bytes, from, to))
    fuzz::Expect(*exact == c.bytes, "an exact conversion differs from the lossy one");
  // Back from the text as the windows hold it.
  const std::string text = pf::ToUtf8(bytes, from ? from : pf::Encodings::Latin1);
  (void)pf::Convert(text, pf::Encodings::UTF8, to);
  return 0;
}
