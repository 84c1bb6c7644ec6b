// CRC-32 and MD5 list files as the download window imports them.
#include <string>

#include "FuzzSupport.h"
#include "downloadwindow/HashList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  const HashList::Recognised list = HashList::Recognise(text);
  if (list.kind != HashList::Kind::None && !list.separator.empty()) {
    for (const HashList::Entry& e :
         HashList::Entries(list.listText, list.separator, list.kind == HashList::Kind::DigestFirst))
      (void)HashList::LastField(e.name);
  }
  // Any separator the user may type in, on any text.
  const size_t cut = text.find('\n');
  const std::string_view separator = text.substr(0, std::min<size_t>(cut, 4));
  if (!separator.empty()) {
    (void)HashList::Entries(text, separator, true);
    (void)HashList::Entries(text, separator, false);
  }
  (void)HashList::LastField(text);
  return 0;
}
