#include "platform/script/TextCursors.h"

#include "platform/script/ByteText.h"

namespace pf::script {

namespace {

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Moves (chars, bytes) forward or back to character index target.
void Walk(std::string_view s, size_t& chars, size_t& bytes, size_t target) {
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
    if (c.text == text.TextBuffer()) return c;
  Cursor& c = cursors_[nextCursor_];
  nextCursor_ = (nextCursor_ + 1) % cursors_.size();
  c = Cursor{text.TextBuffer(), 0, 0};
  return c;
}

size_t TextCursors::ByteOffset(const ScriptValue& text, size_t chars) {
  std::string_view s = text.Text();
  if (s.size() < kMinSize) return Utf8Offset(s, chars);
  Cursor& c = CursorFor(text);
  if (chars < c.chars / 2) {
    c.chars = 0;
    c.bytes = 0;
  }
  Walk(s, c.chars, c.bytes, chars);
  return c.bytes;
}

size_t TextCursors::CharIndex(const ScriptValue& text, size_t bytes) {
  std::string_view s = text.Text();
  if (bytes > s.size()) bytes = s.size();
  if (s.size() < kMinSize) return Utf8CountTo(s, bytes);
  Cursor& c = CursorFor(text);
  if (bytes < c.bytes) {
    if (bytes < c.bytes / 2) {
      c.chars = 0;
      c.bytes = 0;
    } else {
      while (c.bytes > bytes) {
        --c.bytes;
        while (c.bytes > 0 && IsContinuation(s[c.bytes])) --c.bytes;
        --c.chars;
      }
    }
  }
  c.chars += Utf8Count(s.substr(c.bytes, bytes - c.bytes));
  c.bytes = bytes;
  size_t result = c.chars;
  // bytes may fall inside a character (a byte search); keep the cursor on a boundary.
  while (c.bytes < s.size() && c.bytes > 0 && IsContinuation(s[c.bytes])) ++c.bytes;
  return result;
}

std::string_view TextCursors::Field(const ScriptValue& text, std::string_view sep, int64_t n,
                                    bool ignoreCase) {
  std::string_view s = text.Text();
  if (n < 1) return {};
  if (sep.empty()) return n == 1 ? s : std::string_view();
  int64_t field = 1;
  size_t offset = 0;
  FieldCursor* cursor = nullptr;
  if (s.size() >= kMinSize) {
    for (FieldCursor& f : fields_) {
      if (f.text == text.TextBuffer() && f.sep == sep && f.ignoreCase == ignoreCase) {
        cursor = &f;
        break;
      }
    }
    if (!cursor) {
      cursor = &fields_[nextField_];
      nextField_ = (nextField_ + 1) % fields_.size();
      *cursor = FieldCursor{text.TextBuffer(), std::string(sep), ignoreCase, 1, 0};
    }
    if (cursor->field <= n) {
      field = cursor->field;
      offset = cursor->offset;
    }
  }
  while (field < n) {
    size_t at = FindText(s, sep, offset, ignoreCase);
    if (at == std::string_view::npos) return {};
    offset = at + sep.size();
    ++field;
  }
  if (cursor) {
    cursor->field = field;
    cursor->offset = offset;
  }
  size_t end = FindText(s, sep, offset, ignoreCase);
  return s.substr(offset, end == std::string_view::npos ? std::string_view::npos : end - offset);
}

}  // namespace pf::script
