/*
 * Implements the script language's built-in functions and the table that finds them by lower-case
 * name. FindBuiltin returns a table row, which holds the argument counts and the function to call
 * with the interpreter and the evaluated arguments. The functions read their required arguments
 * without checking how many there are, so the counts in the row must hold before the call. Shared
 * helpers check argument types and throw on a mismatch, and results cut from a text keep its
 * encoding. Names ending in B work on bytes and match letter case, while their plain partners work
 * on characters or ignore case.
 */
#include "platform/script/Builtins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/script/ByteText.h"
#include "platform/script/Conversions.h"
#include "platform/script/Interpreter.h"
#include "platform/script/Operators.h"
#include "platform/script/ScriptRuntimeError.h"
#include "platform/script/SizeLimits.h"

namespace pf::script {

namespace {

using Args = std::vector<ScriptValue>;
using Kind = ScriptValue::Kind;

[[noreturn]] void OutOfRange(const std::string& what) {
  throw ScriptRuntimeError(ScriptRuntimeError::Kind::OutOfRange, what);
}

// Returns a reference into the argument list, so the result and any view of its text last only as
// long as the list does.
const ScriptValue& TextArg(const Args& a, size_t i) {
  if (!a[i].IsString()) ThrowTypeMismatch("String", a[i]);
  return a[i];
}

int64_t IntArg(const Args& a, size_t i) {
  const ScriptValue& v = a[i];
  if (!v.IsNumber()) ThrowTypeMismatch("a number", v);
  // Integer kinds are read directly, which keeps large 64-bit values exact; only a Double goes
  // through the conversion to Int64.
  if (v.kind() != Kind::Double) return v.AsInt64();
  return CoerceElement(v, ValueType::Int64).AsInt64();
}

const ScriptArrayRef& ArrayArg(const Args& a, size_t i) {
  if (!a[i].IsArray()) ThrowTypeMismatch("an array", a[i]);
  return a[i].Array();
}

// Gives the script the narrower integer kind whenever the value fits: 2147483647 stays 32-bit,
// 2147483648 becomes 64-bit.
ScriptValue Int(int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return ScriptValue(static_cast<int32_t>(v));
  return ScriptValue(v);
}

ScriptValue Text(std::string s, const ScriptValue& from) {
  return ScriptValue(std::move(s), from.Encoding());
}

// Turns a count from the script into a size. A negative one becomes 0 here, as a plain cast would
// make it a huge unsigned number.
size_t Count(int64_t n) {
  return n < 0 ? 0 : static_cast<size_t>(n);
}

// ---- Input and output --------------------------------------------------------------------

ScriptValue Print(Interpreter& run, Args& a) {
  std::string text = a.empty() ? std::string() : ToText(a[0]);
  run.Work(text.size());
  run.host().HostPrint(text);
  return ScriptValue();
}

ScriptValue Input(Interpreter& run, Args& a) {
  return ScriptValue(run.host().HostInput(a.empty() ? std::string() : ToText(a[0])));
}

// ---- Lengths and slices ------------------------------------------------------------------

ScriptValue Len(Interpreter& run, Args& a) {
  const ScriptValue& s = TextArg(a, 0);
  // The character index of the position just past the last byte is the number of characters.
  return Int(static_cast<int64_t>(run.cursors().CharIndex(s, s.Text().size())));
}

ScriptValue LenB(Interpreter&, Args& a) {
  return Int(static_cast<int64_t>(TextArg(a, 0).Text().size()));
}

ScriptValue Left(Interpreter& run, Args& a) {
  const ScriptValue& s = TextArg(a, 0);
  // The count is in characters but substr cuts bytes, so it is translated first. For a text of
  // "a", a two-byte letter and "b", a count of 2 gives byte offset 3.
  size_t end = run.cursors().ByteOffset(s, Count(IntArg(a, 1)));
  return Text(std::string(s.Text().substr(0, end)), s);
}

ScriptValue LeftB(Interpreter&, Args& a) {
  const ScriptValue& s = TextArg(a, 0);
  return Text(std::string(s.Text().substr(0, Count(IntArg(a, 1)))), s);
}

ScriptValue Right(Interpreter& run, Args& a) {
  const ScriptValue& s = TextArg(a, 0);
  size_t total = run.cursors().CharIndex(s, s.Text().size());
  // Capped at the length so that total - n cannot wrap below zero; asking for more characters than
  // there are gives the whole text. With 5 characters and a count of 2, the slice begins at
  // character 3.
  size_t n = std::min(Count(IntArg(a, 1)), total);
  size_t begin = run.cursors().ByteOffset(s, total - n);
  return Text(std::string(s.Text().substr(begin)), s);
}

ScriptValue RightB(Interpreter&, Args& a) {
  const ScriptValue& s = TextArg(a, 0);
  std::string_view t = s.Text();
  size_t n = std::min(Count(IntArg(a, 1)), t.size());
  return Text(std::string(t.substr(t.size() - n)), s);
}

// Mid(s, start[, length]): start counts from 1; a start below 1 is 1.
ScriptValue Mid(Interpreter& run, Args& a) {
  const ScriptValue& s = TextArg(a, 0);
  // Turns the 1-based start into a 0-based one. Mid("hello", 2, 3) has start 1, begins at byte 1,
  // ends at character 4 and gives "ell". A start of 0 or less also ends up at 0 and leaves the
  // length as it was.
  size_t start = Count(IntArg(a, 1) - 1);
  size_t begin = run.cursors().ByteOffset(s, start);
  size_t end = s.Text().size();
  if (a.size() > 2) {
    size_t n = Count(IntArg(a, 2));
    // end still holds the size in bytes here. A text never has more characters than bytes, so a
    // length that reaches this number runs to the end and needs no translation.
    end = n >= end ? end : run.cursors().ByteOffset(s, start + n);
  }
  return Text(std::string(s.Text().substr(begin, end - begin)), s);
}

ScriptValue MidB(Interpreter&, Args& a) {
  const ScriptValue& s = TextArg(a, 0);
  std::string_view t = s.Text();
  // Capped because substr throws when it starts past the end; a start at or beyond the end gives
  // an empty text instead. The length needs no cap, since substr shortens it itself.
  size_t begin = std::min(Count(IntArg(a, 1) - 1), t.size());
  size_t n = a.size() > 2 ? Count(IntArg(a, 2)) : std::string_view::npos;
  return Text(std::string(t.substr(begin, n)), s);
}

// ---- Searching and replacing -------------------------------------------------------------

// InStr([start,] s, find): 1-based position, 0 when absent or find is empty.
ScriptValue InStrImpl(Interpreter& run, Args& a, bool bytes) {
  // With three arguments the start comes first and moves the two texts along by one place.
  size_t first = a.size() == 3 ? 1 : 0;
  int64_t start = first ? IntArg(a, 0) : 1;
  const ScriptValue& s = TextArg(a, first);
  std::string_view find = TextArg(a, first + 1).Text();
  size_t from = Count(start - 1);
  size_t fromByte = bytes ? from : run.cursors().ByteOffset(s, from);
  size_t at = FindText(s.Text(), find, fromByte, !bytes);
  // Only the stretch that was searched is counted: up to the end of the match, or the whole rest
  // when there is none. InStr(3, "banana", "an") searches from byte 2, finds byte 3, counts 5 - 2
  // = 3 bytes and returns 4.
  size_t end = at == std::string_view::npos ? s.Text().size() : at + find.size();
  // In byte mode the start may lie beyond the text; the test keeps the unsigned difference from
  // wrapping.
  if (end > fromByte) run.Work(end - fromByte);
  if (at == std::string_view::npos) return ScriptValue(int32_t{0});
  return Int(static_cast<int64_t>(bytes ? at : run.cursors().CharIndex(s, at)) + 1);
}

ScriptValue InStr(Interpreter& run, Args& a) {
  return InStrImpl(run, a, false);
}
ScriptValue InStrB(Interpreter& run, Args& a) {
  return InStrImpl(run, a, true);
}

// A replace may shrink a host's text larger than the cap, but never grow one past it.
ScriptValue ReplaceImpl(Interpreter& run, Args& a, bool ignoreCase, bool all) {
  const ScriptValue& s = TextArg(a, 0);
  run.Work(s.Text().size());  // searched, whatever is found
  std::optional<std::string> out =
      ReplaceText(s.Text(), TextArg(a, 1).Text(), TextArg(a, 2).Text(), ignoreCase, all,
                  std::max(kMaxTextBytes, s.Text().size()));
  // No value means that the result would pass the limit, so the script gets an error and not a
  // shortened text.
  if (!out) ThrowTextTooLong();
  return Text(std::move(*out), s);
}

ScriptValue Replace(Interpreter& run, Args& a) {
  return ReplaceImpl(run, a, true, false);
}
ScriptValue ReplaceAll(Interpreter& run, Args& a) {
  return ReplaceImpl(run, a, true, true);
}
ScriptValue ReplaceB(Interpreter& run, Args& a) {
  return ReplaceImpl(run, a, false, false);
}
ScriptValue ReplaceAllB(Interpreter& run, Args& a) {
  return ReplaceImpl(run, a, false, true);
}

ScriptValue NthFieldImpl(Interpreter& run, Args& a, bool ignoreCase) {
  const ScriptValue& s = TextArg(a, 0);
  return Text(std::string(run.cursors().Field(s, TextArg(a, 1).Text(), IntArg(a, 2), ignoreCase)),
              s);
}

ScriptValue NthField(Interpreter& run, Args& a) {
  return NthFieldImpl(run, a, true);
}
ScriptValue NthFieldB(Interpreter& run, Args& a) {
  return NthFieldImpl(run, a, false);
}

// Occurrences of the separator plus one; an empty separator gives 1.
int64_t CountOccurrences(std::string_view s, std::string_view sep, bool ignoreCase) {
  // The bare number of matches is returned, and CheckSplitSize adds one for the last piece:
  // "a,b,c" with "," gives 2 here. Matches do not overlap, so "aaaa" holds "aa" twice. The
  // separator must not be empty, because the search moves on by its length.
  int64_t n = 0;
  for (size_t at = FindText(s, sep, 0, ignoreCase); at != std::string_view::npos;
       at = FindText(s, sep, at + sep.size(), ignoreCase))
    ++n;
  return n;
}

ScriptValue CountFields(Interpreter& run, Args& a) {
  return Int(run.cursors().CountFields(TextArg(a, 0), TextArg(a, 1).Text(), true));
}
ScriptValue CountFieldsB(Interpreter& run, Args& a) {
  return Int(run.cursors().CountFields(TextArg(a, 0), TextArg(a, 1).Text(), false));
}

// ---- Shaping -----------------------------------------------------------------------------

ScriptValue Trim(Interpreter&, Args& a) {
  const ScriptValue& s = TextArg(a, 0);
  return Text(std::string(TrimRight(TrimLeft(s.Text()))), s);
}
ScriptValue LTrim(Interpreter&, Args& a) {
  const ScriptValue& s = TextArg(a, 0);
  return Text(std::string(TrimLeft(s.Text())), s);
}
ScriptValue RTrim(Interpreter&, Args& a) {
  const ScriptValue& s = TextArg(a, 0);
  return Text(std::string(TrimRight(s.Text())), s);
}
ScriptValue UppercaseFn(Interpreter&, Args& a) {
  const ScriptValue& s = TextArg(a, 0);
  return Text(Uppercase(s.Text()), s);
}
ScriptValue LowercaseFn(Interpreter&, Args& a) {
  const ScriptValue& s = TextArg(a, 0);
  return Text(Lowercase(s.Text()), s);
}

// StrComp(a, b[, mode]): mode 0 compares bytes, any other mode ignores ASCII letter case.
ScriptValue StrComp(Interpreter& run, Args& a) {
  std::string_view x = TextArg(a, 0).Text(), y = TextArg(a, 1).Text();
  // A comparison never needs to look past the end of the shorter text.
  run.Work(std::min(x.size(), y.size()));
  bool ignoreCase = a.size() > 2 && IntArg(a, 2) != 0;
  return ScriptValue(
      static_cast<int32_t>(ignoreCase ? CompareIgnoreCase(x, y) : CompareBytes(x, y)));
}

// ---- Conversions -------------------------------------------------------------------------

ScriptValue Str(Interpreter&, Args& a) {
  // A string is handed back as it is, so it keeps its encoding.
  if (a[0].IsString()) return a[0];
  return ScriptValue(ToText(a[0]));
}

ScriptValue Val(Interpreter&, Args& a) {
  return ScriptValue(ParseVal(TextArg(a, 0).Text()));
}

ScriptValue CDbl(Interpreter&, Args& a) {
  // Strings are parsed the same way as in Val; other values take the ordinary conversion to
  // Double.
  if (a[0].IsString()) return ScriptValue(ParseVal(a[0].Text()));
  return CoerceElement(a[0], ValueType::Double);
}

ScriptValue Hex(Interpreter&, Args& a) {
  const ScriptValue& v = a[0];
  if (!v.IsNumber()) ThrowTypeMismatch("a number", v);
  // The width follows the kind, which shows for negative numbers: a 32-bit -1 gives FFFFFFFF, a
  // 64-bit -1 gives sixteen F digits.
  uint64_t bits = v.kind() == Kind::Integer ? static_cast<uint32_t>(v.AsInt64())
                                            : static_cast<uint64_t>(IntArg(a, 0));
  // A Double that fits in 32 bits is treated like a 32-bit integer, so -1.0 gives FFFFFFFF too.
  if (v.kind() == Kind::Double && IntArg(a, 0) >= INT32_MIN && IntArg(a, 0) <= INT32_MAX)
    bits = static_cast<uint32_t>(IntArg(a, 0));
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Takes the lowest four bits first and puts each digit in front: 26 gives "A", then "1A". The
  // test comes last so that zero still yields "0".
  do {
    out.insert(out.begin(), kDigits[bits & 15]);
    bits >>= 4;
  } while (bits);
  return ScriptValue(std::move(out));
}

ScriptValue Chr(Interpreter&, Args& a) {
  int64_t cp = IntArg(a, 0);
  if (cp < 0 || cp > 0x10FFFF) OutOfRange("character code out of range");
  return ScriptValue(EncodeUtf8(static_cast<uint32_t>(cp)));
}

ScriptValue ChrB(Interpreter&, Args& a) {
  int64_t b = IntArg(a, 0);
  if (b < 0 || b > 255) OutOfRange("byte value out of range");
  // Marked as having no encoding, because a single byte of 128 or more is not valid UTF-8.
  return ScriptValue(std::string(1, static_cast<char>(b)), TextEncoding::None);
}

ScriptValue Asc(Interpreter&, Args& a) {
  return Int(DecodeFirstUtf8(TextArg(a, 0).Text()));
}

ScriptValue AscB(Interpreter&, Args& a) {
  std::string_view s = TextArg(a, 0).Text();
  // Read as unsigned, since a plain char may be signed: byte 0xE9 gives 233, not -23. An empty
  // text gives 0.
  return Int(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

// ---- Numbers -----------------------------------------------------------------------------

ScriptValue Abs(Interpreter&, Args& a) {
  const ScriptValue& v = a[0];
  if (!v.IsNumber()) ThrowTypeMismatch("a number", v);
  if (v.kind() == Kind::Double) return ScriptValue(std::fabs(v.AsDouble()));
  // Negated by the script's own operator, so the smallest integer, which has no positive
  // counterpart, is treated just as a minus sign in a script would treat it.
  return v.AsInt64() < 0 ? Unary(Op::Neg, v) : v;
}

// Compares with the script's own operators and keeps the earlier argument on a tie. One Double
// among the arguments makes the result a Double even when an integer wins: Max(2, 1.5) keeps 2 as
// best and returns 2.0.
ScriptValue MinMax(Args& a, bool max) {
  ScriptValue best = a[0];
  if (!best.IsNumber()) ThrowTypeMismatch("a number", best);
  bool anyDouble = best.kind() == Kind::Double;
  for (size_t i = 1; i < a.size(); ++i) {
    if (!a[i].IsNumber()) ThrowTypeMismatch("a number", a[i]);
    anyDouble = anyDouble || a[i].kind() == Kind::Double;
    bool better = Binary(max ? Op::Gt : Op::Lt, a[i], best).AsBoolean();
    if (better) best = a[i];
  }
  return anyDouble ? ScriptValue(best.AsDouble()) : best;
}

ScriptValue Min(Interpreter&, Args& a) {
  return MinMax(a, false);
}
ScriptValue Max(Interpreter&, Args& a) {
  return MinMax(a, true);
}

double NumberArg(const Args& a, size_t i) {
  if (!a[i].IsNumber()) ThrowTypeMismatch("a number", a[i]);
  return a[i].AsDouble();
}

ScriptValue Floor(Interpreter&, Args& a) {
  return ScriptValue(std::floor(NumberArg(a, 0)));
}
ScriptValue Ceil(Interpreter&, Args& a) {
  return ScriptValue(std::ceil(NumberArg(a, 0)));
}
ScriptValue Round(Interpreter&, Args& a) {
  // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. The result is a Double,
  // as with Floor and Ceil.
  return ScriptValue(std::round(NumberArg(a, 0)));
}
ScriptValue Sqrt(Interpreter&, Args& a) {
  // A negative number raises no error here; std::sqrt gives NaN for it.
  return ScriptValue(std::sqrt(NumberArg(a, 0)));
}

// ---- Arrays ------------------------------------------------------------------------------

size_t IndexArg(const Args& a, size_t i, size_t size) {
  int64_t n = IntArg(a, i);
  // The sign is tested before the cast, which would turn -1 into a huge index. With size 0 every
  // index is refused and the message names -1 as the upper bound.
  if (n < 0 || static_cast<size_t>(n) >= size)
    OutOfRange("index " + std::to_string(n) + " out of range (upper bound " +
               std::to_string(static_cast<int64_t>(size) - 1) + ")");
  return static_cast<size_t>(n);
}

ScriptValue Ubound(Interpreter&, Args& a) {
  return Int(ArrayArg(a, 0)->Ubound());
}

ScriptValue Append(Interpreter& run, Args& a) {
  const ScriptArrayRef& arr = ArrayArg(a, 0);
  // The size check and the conversion of the new value both come before the array changes, so an
  // error in either leaves it as it was.
  CheckArraySize(arr->items.size() + 1);
  arr->items.push_back(CoerceElement(a[1], arr->elementType));
  run.Hold(a[0]);
  return ScriptValue();
}

ScriptValue Insert(Interpreter& run, Args& a) {
  const ScriptArrayRef& arr = ArrayArg(a, 0);
  // One more than the number of elements is allowed, so that inserting at the end works: an array
  // of 3 takes positions 0 to 3, while Remove takes 0 to 2.
  size_t at = IndexArg(a, 1, arr->items.size() + 1);
  CheckArraySize(arr->items.size() + 1);
  run.Work((arr->items.size() - at) * sizeof(ScriptValue));  // the elements that move up
  arr->items.insert(arr->items.begin() + static_cast<std::ptrdiff_t>(at),
                    CoerceElement(a[2], arr->elementType));
  run.Hold(a[0]);
  return ScriptValue();
}

ScriptValue Remove(Interpreter& run, Args& a) {
  const ScriptArrayRef& arr = ArrayArg(a, 0);
  size_t at = IndexArg(a, 1, arr->items.size());
  // Counts the removed element and those that move down: with 10 elements, removing at 3 counts 7.
  run.Work((arr->items.size() - at) * sizeof(ScriptValue));
  arr->items.erase(arr->items.begin() + static_cast<std::ptrdiff_t>(at));
  return ScriptValue();
}

ScriptValue IndexOf(Interpreter& run, Args& a) {
  const ScriptArrayRef& arr = ArrayArg(a, 0);
  for (size_t i = 0; i < arr->items.size(); ++i) {
    const ScriptValue& item = arr->items[i];
    // Counted for each element, so a search that stops early counts only what it looked at. The
    // text length is added only when two strings may really be compared.
    run.Work(sizeof(ScriptValue) + (item.IsString() && a[1].IsString() ? a[1].Text().size() : 0));
    // Numbers of different kinds may match, so 1 is found as 1.0; otherwise the kinds must be the
    // same. Arrays and Nil never match, not even another of their own kind.
    bool comparable = (item.IsNumber() && a[1].IsNumber()) || item.kind() == a[1].kind();
    if (comparable && !item.IsArray() && !item.IsNil() && ValuesEqual(item, a[1]))
      return Int(static_cast<int64_t>(i));
  }
  return ScriptValue(int32_t{-1});
}

// One element of a split with an empty separator: a character, or a byte for SplitB.
size_t PieceLength(std::string_view text, size_t i, bool ignoreCase) {
  // ignoreCase also tells the two splits apart: it is true for Split, which cuts characters, and
  // false for SplitB, which cuts bytes.
  if (!ignoreCase) return 1;
  // A sequence cut off by the end of the text must not reach past it: a first byte that announces
  // 3 bytes with only 2 left gives a piece of 2.
  return std::min(Utf8SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
}

// Counts first when the text might give more elements than an array may hold, so such a split
// fails before it allocates them.
void CheckSplitSize(std::string_view text, std::string_view sep, bool ignoreCase) {
  // An upper bound that needs no search: 10 bytes with a 3-byte separator hold at most 3
  // separators and so 4 pieces. Only when this bound is too high is the text walked for the exact
  // number.
  size_t most = sep.empty() ? text.size() : text.size() / sep.size() + 1;
  if (most <= static_cast<size_t>(kMaxArrayElements)) return;
  size_t pieces = 0;
  if (sep.empty()) {
    for (size_t i = 0; i < text.size(); i += PieceLength(text, i, ignoreCase)) ++pieces;
  } else {
    pieces = static_cast<size_t>(CountOccurrences(text, sep, ignoreCase)) + 1;
  }
  CheckArraySize(pieces);
}

ScriptValue SplitImpl(Args& a, bool ignoreCase) {
  const ScriptValue& s = TextArg(a, 0);
  std::string_view text = s.Text();
  std::string sep = a.size() > 1 ? std::string(TextArg(a, 1).Text()) : std::string(" ");
  CheckSplitSize(text, sep, ignoreCase);
  auto out = ScriptArray::Make(ValueType::String);
  if (sep.empty()) {  // one element per character (per byte for SplitB)
    for (size_t i = 0; i < text.size();) {
      size_t n = PieceLength(text, i, ignoreCase);
      out->items.push_back(ScriptValue(std::string(text.substr(i, n)), s.Encoding()));
      i += n;
    }
    return ScriptValue(out);
  }
  // Each round adds the piece before the next separator, and the last round adds the rest. "a,b,"
  // gives "a", "b" and an empty piece, and an empty text gives one empty piece. With an empty
  // separator, handled above, an empty text gives an array without elements.
  size_t from = 0;
  while (true) {
    size_t at = FindText(text, sep, from, ignoreCase);
    size_t end = at == std::string_view::npos ? text.size() : at;
    out->items.push_back(ScriptValue(std::string(text.substr(from, end - from)), s.Encoding()));
    if (at == std::string_view::npos) break;
    from = at + sep.size();
  }
  return ScriptValue(out);
}

ScriptValue Split(Interpreter&, Args& a) {
  return SplitImpl(a, true);
}
ScriptValue SplitB(Interpreter&, Args& a) {
  return SplitImpl(a, false);
}

ScriptValue Join(Interpreter&, Args& a) {
  const ScriptArrayRef& arr = ArrayArg(a, 0);
  std::string sep = a.size() > 1 ? std::string(TextArg(a, 1).Text()) : std::string(" ");
  std::string out;
  // The result takes the encoding of the first element if that is a string, and UTF-8 otherwise;
  // later elements do not change it.
  TextEncoding enc = TextEncoding::UTF8;
  for (size_t i = 0; i < arr->items.size(); ++i) {
    const ScriptValue& item = arr->items[i];
    if (i) {
      CheckTextSize(out.size() + sep.size());
      out += sep;
    }
    if (i == 0 && item.IsString()) enc = item.Encoding();
    if (item.IsString()) {
      // Checked before appending, so a result over the limit is refused before it is built. The
      // text of other values has no known length until it is made, so there the check follows.
      CheckTextSize(out.size() + item.Text().size());
      out += item.Text();
    } else {
      out += ToText(item);
      CheckTextSize(out.size());
    }
  }
  return ScriptValue(std::move(out), enc);
}

// Sorted by name for the binary search below.
constexpr Builtin kBuiltins[] = {
    {"abs", 1, 1, true, Abs},
    {"append", 2, 2, false, Append},
    {"asc", 1, 1, true, Asc},
    {"ascb", 1, 1, true, AscB},
    {"cdbl", 1, 1, true, CDbl},
    {"ceil", 1, 1, true, Ceil},
    {"chr", 1, 1, true, Chr},
    {"chrb", 1, 1, true, ChrB},
    {"countfields", 2, 2, true, CountFields},
    {"countfieldsb", 2, 2, true, CountFieldsB},
    {"cstr", 1, 1, true, Str},
    {"floor", 1, 1, true, Floor},
    {"hex", 1, 1, true, Hex},
    {"indexof", 2, 2, true, IndexOf},
    {"input", 0, 1, true, Input},
    {"insert", 3, 3, false, Insert},
    {"instr", 2, 3, true, InStr},
    {"instrb", 2, 3, true, InStrB},
    {"join", 1, 2, true, Join},
    {"left", 2, 2, true, Left},
    {"leftb", 2, 2, true, LeftB},
    {"len", 1, 1, true, Len},
    {"lenb", 1, 1, true, LenB},
    {"lowercase", 1, 1, true, LowercaseFn},
    {"ltrim", 1, 1, true, LTrim},
    {"max", 2, -1, true, Max},
    {"mid", 2, 3, true, Mid},
    {"midb", 2, 3, true, MidB},
    {"min", 2, -1, true, Min},
    {"nthfield", 3, 3, true, NthField},
    {"nthfieldb", 3, 3, true, NthFieldB},
    {"print", 0, 1, false, Print},
    {"remove", 2, 2, false, Remove},
    {"replace", 3, 3, true, Replace},
    {"replaceall", 3, 3, true, ReplaceAll},
    {"replaceallb", 3, 3, true, ReplaceAllB},
    {"replaceb", 3, 3, true, ReplaceB},
    {"right", 2, 2, true, Right},
    {"rightb", 2, 2, true, RightB},
    {"round", 1, 1, true, Round},
    {"rtrim", 1, 1, true, RTrim},
    {"split", 1, 2, true, Split},
    {"splitb", 1, 2, true, SplitB},
    {"sqrt", 1, 1, true, Sqrt},
    {"str", 1, 1, true, Str},
    {"strcomp", 2, 3, true, StrComp},
    {"trim", 1, 1, true, Trim},
    {"ubound", 1, 1, true, Ubound},
    {"uppercase", 1, 1, true, UppercaseFn},
    {"val", 1, 1, true, Val},
};

// The binary search would miss rows that are out of order, so a misplaced entry stops the build.
// Note that "replaceallb" sorts before "replaceb".
static_assert(std::is_sorted(std::begin(kBuiltins), std::end(kBuiltins),
                             [](const Builtin& a, const Builtin& b) { return a.name < b.name; }));

}  // namespace

// The name must already be in lower case, as the comparison is exact. The result points into the
// constant table and stays valid for the whole run, so a syntax tree node can keep it.
const Builtin* FindBuiltin(std::string_view lowerName) {
  auto it = std::lower_bound(std::begin(kBuiltins), std::end(kBuiltins), lowerName,
                             [](const Builtin& b, std::string_view n) { return b.name < n; });
  // lower_bound gives the first name that is not smaller, which need not be equal: "lef" lands on
  // "left" and must give null.
  if (it == std::end(kBuiltins) || it->name != lowerName) return nullptr;
  return &*it;
}

}  // namespace pf::script
