// The decoders that page and URL text goes through: percent escapes, HTML character
// references and Base64. What is encoded must decode to itself.
#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "platform/text/Base64.h"
#include "platform/text/HtmlEntities.h"
#include "platform/text/UrlCodec.h"
#include "platform/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  (void)pf::DecodingFromURLMBS(text);
  fuzz::Expect(pf::DecodingFromURLMBS(pf::EncodingToURLMBS(text)) == text,
               "a percent-encoded text decodes otherwise");
  (void)pf::EncodingToURLMBS(text, 1);

  // After each "&" the longest reference and its ";".
  size_t lookedAhead = 0;
  const std::string html = pf::DecodingFromHTMLMBS(text, &lookedAhead);
  const size_t ampersands = static_cast<size_t>(std::count(text.begin(), text.end(), '&'));
  fuzz::Expect(lookedAhead <= ampersands * (pf::kLongestReference + 1),
               "references looked further than their bound");
  if (pf::IsValidUtf8(text))
    fuzz::Expect(pf::IsValidUtf8(html), "references decoded into invalid UTF-8");

  (void)pf::DecodeBase64MBS(text);
  fuzz::Expect(pf::DecodeBase64MBS(pf::EncodeBase64MBS(text, 76, "\r\n")) == text,
               "a Base64 text decodes otherwise");
  return 0;
}
