// The encodings: the guess of a page's encoding, the charset a page declares and its look-up,
// and every conversion. Input: two bytes choosing the encodings, then the bytes.
#include <string>

#include "FuzzSupport.h"
#include "app/TextConversion.h"
#include "platform/text/Converter.h"
#include "platform/text/Encoding.h"
#include "platform/text/JapaneseGuess.h"
#include "platform/text/Utf8.h"

namespace {

constexpr int kEncodings = static_cast<int>(pf::Encoding::Id::ASCII) + 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = fuzz::Bytes(data, size);
  const int fromId = fuzz::TakeByte(bytes) % kEncodings;
  const int toId = fuzz::TakeByte(bytes) % kEncodings;
  const pf::Encoding from(static_cast<pf::Encoding::Id>(fromId));
  const pf::Encoding to(static_cast<pf::Encoding::Id>(toId));

  (void)pf::Encoding::FromInternetName(bytes);
  const std::string charset = myglobal::MG_CharSet(bytes);
  fuzz::Expect(charset.size() <= 1000, "a declared charset name longer than 1000 bytes");
  (void)myglobal::MG_textconInternet(bytes, charset);
  // A text that cannot be converted without loss comes back as it was.
  const std::string pageText = myglobal::MG_textcon(bytes);
  if (!pf::IsValidUtf8(pageText)) fuzz::Expect(pageText == bytes, "a lossy page conversion");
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
