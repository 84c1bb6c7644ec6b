/*
 * Turns character positions into byte offsets and back, and cuts or counts separated fields,
 * resuming where an earlier lookup in the same large text stopped. Character lookups share one set
 * of cursors and field lookups another; each set fills its slots in turn, so a new entry takes
 * over the slot filled longest ago. Texts below kMinSize use no cursor. Walks over large texts,
 * and field searches in texts of any size, add to walked_.
 */
#include "platform/script/TextCursors.h"

#include "platform/script/ByteText.h"

namespace pf::script {

namespace {

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Moves (chars, bytes) forward or back to character index target.
void Walk(std::string_view s, size_t& chars, size_t& bytes, size_t target) {
  // Both loops move by whole characters, so bytes stays on a character boundary. A target past the
  // end stops at the end, with chars at the true count.
  while (chars < target && bytes < s.size()) {
    ++bytes;
    while (bytes < s.size() && IsContinuation(s[bytes])) ++bytes;
    ++chars;
  }
  while (chars > target && bytes > 0) {
    --bytes;
    while (bytes > 0 && IsContinuation(s[bytes])) --bytes;
    --chars;
  }
}

}  // namespace

TextCursors::Cursor& TextCursors::CursorFor(const ScriptValue& text) {
  for (Cursor& c : cursors_)
    if (c.text.Is(text)) return c;
  Cursor& c = cursors_[nextCursor_];
  nextCursor_ = (nextCursor_ + 1) % cursors_.size();
  c = Cursor{TextRef{text.TextHandle(), text.TextIdentity()}, 0, 0};
  return c;
}

size_t TextCursors::ByteOffset(const ScriptValue& text, size_t chars) {
  std::string_view s = text.Text();
  if (s.size() < kMinSize) return Utf8Offset(s, chars);
  Cursor& c = CursorFor(text);
  // Going back more than half way is cheaper from the start: with the cursor at character 1000, a
  // request for 400 walks 400 forward instead of 600 back.
  if (chars < c.chars / 2) {
    c.chars = 0;
    c.bytes = 0;
  }
  size_t from = c.bytes;
  Walk(s, c.chars, c.bytes, chars);
  walked_ += c.bytes > from ? c.bytes - from : from - c.bytes;
  return c.bytes;
}

size_t TextCursors::CharIndex(const ScriptValue& text, size_t bytes) {
  std::string_view s = text.Text();
  if (bytes > s.size()) bytes = s.size();
  if (s.size() < kMinSize) return Utf8CountTo(s, bytes);
  Cursor& c = CursorFor(text);
  if (bytes < c.bytes / 2) {
    c.chars = 0;
    c.bytes = 0;
  }
  // Charged here because the loop below changes c.bytes.
  walked_ += bytes > c.bytes ? bytes - c.bytes : c.bytes - bytes;
  // Steps back by whole characters, so it may land before bytes; the count that follows covers the
  // rest.
  while (c.bytes > bytes) {
    --c.bytes;
    while (c.bytes > 0 && IsContinuation(s[c.bytes])) --c.bytes;
    --c.chars;
  }
  c.chars += Utf8Count(s.substr(c.bytes, bytes - c.bytes));
  c.bytes = bytes;
  size_t result = c.chars;
  // bytes may fall inside a character (a byte search); keep the cursor on a boundary.
  while (c.bytes < s.size() && c.bytes > 0 && IsContinuation(s[c.bytes])) ++c.bytes;
  return result;
}

size_t TextCursors::Find(std::string_view s, std::string_view sep, size_t from, bool ignoreCase) {
  size_t at = FindText(s, sep, from, ignoreCase);
  size_t end = at == std::string_view::npos ? s.size() : at + sep.size();
  // With from past the end of s, the unsigned difference would wrap.
  if (end > from) walked_ += end - from;
  return at;
}

TextCursors::FieldCursor* TextCursors::FieldCursorFor(const ScriptValue& text, std::string_view sep,
                                                      bool ignoreCase) {
  size_t size = text.Text().size();
  if (size < kMinSize) return nullptr;
  for (FieldCursor& f : fields_) {
    if (!f.text.Is(text) || f.sep != sep || f.ignoreCase != ignoreCase) continue;
    if (f.size != size) {  // grown: the last field and the count may have changed
      // The former last field may now end at an added separator, so its end must be searched
      // again. An end found at a real separator still holds.
      if (f.end == std::string_view::npos) f.end = kUnknown;
      f.count = 0;
      f.size = size;
    }
    return &f;
  }
  FieldCursor& f = fields_[nextField_];
  nextField_ = (nextField_ + 1) % fields_.size();
  f = FieldCursor{TextRef{text.TextHandle(), text.TextIdentity()}, size, std::string(sep),
                  ignoreCase};
  return &f;
}

std::string_view TextCursors::Field(const ScriptValue& text, std::string_view sep, int64_t n,
                                    bool ignoreCase) {
  std::string_view s = text.Text();
  if (n < 1) return {};
  if (sep.empty()) return n == 1 ? s : std::string_view();
  int64_t field = 1;
  size_t offset = 0;
  size_t end = kUnknown;  // of field
  FieldCursor* cursor = FieldCursorFor(text, sep, ignoreCase);
  // A cursor only helps forwards; an earlier field is searched for from the start of the text.
  if (cursor && cursor->field <= n) {
    field = cursor->field;
    offset = cursor->offset;
    end = cursor->end;
  }
  while (field < n) {
    size_t at = end != kUnknown ? end : Find(s, sep, offset, ignoreCase);
    // The cursor keeps its old position, on a field that exists.
    if (at == std::string_view::npos) return {};
    offset = at + sep.size();
    end = kUnknown;
    ++field;
  }
  // Saved in the cursor, this end lets a later request for field n + 1 step on without searching
  // for the same separator again.
  if (end == kUnknown) end = Find(s, sep, offset, ignoreCase);
  if (cursor) {
    cursor->field = field;
    cursor->offset = offset;
    cursor->end = end;
  }
  return s.substr(offset, end == std::string_view::npos ? std::string_view::npos : end - offset);
}

int64_t TextCursors::CountFields(const ScriptValue& text, std::string_view sep, bool ignoreCase) {
  if (sep.empty()) return 1;
  FieldCursor* cursor = FieldCursorFor(text, sep, ignoreCase);
  if (cursor && cursor->count > 0) return cursor->count;
  std::string_view s = text.Text();
  int64_t count = 1;
  // Steps over the whole separator, as Field does, so matches never overlap: "a,b,c" has two and
  // counts 3.
  for (size_t at = Find(s, sep, 0, ignoreCase); at != std::string_view::npos;
       at = Find(s, sep, at + sep.size(), ignoreCase))
    ++count;
  if (cursor) cursor->count = count;
  return count;
}

}  // namespace pf::script
