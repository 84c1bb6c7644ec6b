// A saved window list as start-up reads it back, and its item lines' fields. What is written
// from the parsed list must parse to the same list.
#include <string>

#include "FuzzSupport.h"
#include "downloadwindow/SavedWindowList.h"

namespace {

bool SameList(const SavedWindowList& a, const SavedWindowList& b) {
  return a.top == b.top && a.left == b.left && a.width == b.width && a.height == b.height &&
         a.splitBox == b.splitBox && a.curlBox == b.curlBox && a.current == b.current &&
         a.queue == b.queue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  const SavedWindowList list = SavedWindowList::Parse(text);
  for (const std::string& line : list.queue) {
    const auto fields = SavedWindowList::Fields(line);
    for (const std::string& field : fields)
      fuzz::Expect(SavedWindowList::Unescape(SavedWindowList::Escape(field)) == field,
                   "a field does not survive its escape");
  }
  (void)SavedWindowList::Fields(list.current);
  const SavedWindowList again = SavedWindowList::Parse(list.Text());
  fuzz::Expect(SameList(list, again), "a written window list reads back otherwise");
  fuzz::Expect(SavedWindowList::Unescape(SavedWindowList::Escape(text)) == text,
               "a value does not survive its escape");
  return 0;
}
