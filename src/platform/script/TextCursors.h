#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/script/ScriptValue.h"

namespace pf::script {

// Remembers where the last character and field lookups into a few large texts ended, so that
// the usual loops over a page (Mid(s, i, 1), InStr(p + 1, s, x), NthField(s, sep, i) for i = 1,
// 2, ...) walk the text once instead of once per call. Belongs to one run.
class TextCursors {
 public:
  // Byte offset of character index chars (from 0); the text's size when it has fewer.
  size_t ByteOffset(const ScriptValue& text, size_t chars);
  // Number of characters before byte offset bytes.
  size_t CharIndex(const ScriptValue& text, size_t bytes);
  // Field n (from 1) of text cut at sep; "" when there is no such field.
  std::string_view Field(const ScriptValue& text, std::string_view sep, int64_t n, bool ignoreCase);
  // Occurrences of sep in text plus 1 (1 for an empty sep); a large text is counted once.
  int64_t CountFields(const ScriptValue& text, std::string_view sep, bool ignoreCase);

  // Bytes the lookups have walked or searched so far: what a loop over a text costs.
  uint64_t BytesWalked() const { return walked_; }

 private:
  static constexpr size_t kMinSize = 256;  // shorter texts are cheaper to walk again
  static constexpr size_t kUnknown = std::string_view::npos - 1;

  // A cursor does not keep its text alive (that would stop "s = s & x" from appending in
  // place); it notices when the text has gone. A text only grows at its end in place, so
  // positions in it stay true; what depends on its end is forgotten when its size changes.
  struct TextRef {
    std::weak_ptr<const void> handle;
    const void* id = nullptr;
    bool Is(const ScriptValue& text) const {
      return id && id == text.TextIdentity() && !handle.expired();
    }
  };
  struct Cursor {
    TextRef text;
    size_t chars = 0;
    size_t bytes = 0;
  };
  struct FieldCursor {
    TextRef text;
    size_t size = 0;  // of the text when end and count were found
    std::string sep;
    bool ignoreCase = false;
    int64_t field = 1;
    size_t offset = 0;      // where that field begins
    size_t end = kUnknown;  // where it ends: the next sep, npos for the last field
    int64_t count = 0;      // CountFields; 0 until counted
  };

  Cursor& CursorFor(const ScriptValue& text);
  // The field cursor of a large text, or nullptr for a short one.
  FieldCursor* FieldCursorFor(const ScriptValue& text, std::string_view sep, bool ignoreCase);
  size_t Find(std::string_view s, std::string_view sep, size_t from, bool ignoreCase);

  std::array<Cursor, 4> cursors_;
  size_t nextCursor_ = 0;
  std::array<FieldCursor, 4> fields_;
  size_t nextField_ = 0;
  uint64_t walked_ = 0;
};

}  // namespace pf::script
