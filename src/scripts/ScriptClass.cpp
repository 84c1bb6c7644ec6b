/*
 * Gives user scripts their properties and methods. The constructor binds the members as script
 * properties and registers lambdas for the methods; when a script calls one, the lambda unpacks
 * the arguments, runs a static text function or works on S_URLList, S_WindowCookie or the field
 * cursors, and returns a value with its encoding tag. Each method passes through Guarded, so a C++
 * exception becomes a script error. The MS_ members offer C++ callers much the same operations on
 * plain strings.
 */
#include "scripts/ScriptClass.h"

#include <exception>
#include <utility>

#include "app/LogModule.h"
#include "app/LogWindowBase.h"
#include "app/MD5Text.h"
#include "app/myglobal.h"
#include "http/HTMLTAGmodule.h"
#include "http/URIed.h"
#include "http/UrlResolve.h"
#include "platform/script/ScriptRuntimeError.h"
#include "platform/text/Bytes.h"
#include "platform/text/Converter.h"
#include "platform/text/Encoding.h"
#include "platform/text/Fields.h"
#include "prefs/Pref.h"

namespace {

using pf::ScriptRuntimeError;
using pf::ScriptType;
using pf::ScriptValue;
using pf::TextEncoding;
using pf::ValueType;
using Args = std::vector<ScriptValue>;

constexpr ScriptType kText = ScriptType::Of(ValueType::String);
constexpr ScriptType kInt32 = ScriptType::Of(ValueType::Integer);

// Counted in bytes, not characters: of three-byte UTF-8 characters, 83 fit.
constexpr size_t kMaxFileNameBytes = 250;
// The window's jar holds 31 entries; a larger array is a script fault, not a reason to
// claim gigabytes.
constexpr int32_t kMaxCookieUpperBound = 99'999;

// A value without a tag maps to Encodings::None, which ConvertedToUtf8 takes as "do not convert".
pf::Encoding ToEncoding(TextEncoding tag) {
  switch (tag) {
    case TextEncoding::UTF8:
      return pf::Encodings::UTF8;
    case TextEncoding::UTF16:
      return pf::Encodings::UTF16;
    case TextEncoding::ShiftJIS:
      return pf::Encodings::ShiftJIS;
    case TextEncoding::EUCJP:
      return pf::Encodings::EUCJP;
    case TextEncoding::None:
      break;
  }
  return pf::Encodings::None;
}

// Only puts the UTF-8 tag on the bytes; it neither converts nor checks them.
ScriptValue Utf8(std::string bytes) {
  return ScriptValue(std::move(bytes), TextEncoding::UTF8);
}

// The bytes converted to UTF-8 from the tag's encoding; a text without one passes as it is.
ScriptValue ConvertedToUtf8(std::string_view bytes, pf::Encoding from) {
  if (from.IsNone()) return Utf8(std::string(bytes));
  return Utf8(pf::ConvertEncoding(bytes, from, pf::Encodings::UTF8));
}

// Removes the last character when it is not a one-byte one, or is the cut start of one.
void DropBrokenLastCharacter(std::string& s) {
  if (s.empty() || static_cast<unsigned char>(s.back()) < 0x80) return;
  // Steps back over continuation bytes, at most three, to the lead byte, and cuts there. A whole
  // multi-byte character at the end goes too: one ASCII byte and 83 three-byte characters fill 250
  // bytes, and 247 remain.
  size_t at = s.size() - 1;
  while (at > 0 && s.size() - at < 4 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  if ((static_cast<unsigned char>(s[at]) & 0xC0) != 0xC0) at = s.size() - 1;  // no lead byte
  s.resize(at);
}

ScriptRuntimeError OutOfRange(int32_t index) {
  return ScriptRuntimeError(ScriptRuntimeError::Kind::OutOfRange,
                            "S_WindowCookie index out of range: " + std::to_string(index));
}

int32_t Index(const ScriptValue& v) {
  return static_cast<int32_t>(v.AsInt64());
}

// Methods reach the engine only through ScriptRuntimeError, which it turns into a script
// error on the calling line; anything else thrown below would escape the run.
pf::ScriptContext::MethodFn Guarded(pf::ScriptContext::MethodFn fn) {
  return [fn = std::move(fn)](const Args& args) {
    try {
      return fn(args);
    } catch (const ScriptRuntimeError&) {
      // Passed on unchanged, so that an OutOfRange error does not turn into a Host one.
      throw;
    } catch (const std::exception& e) {
      throw ScriptRuntimeError(ScriptRuntimeError::Kind::Host, e.what());
    }
  };
}

}  // namespace

ScriptClass::ScriptClass()
    : S_URLList(pf::ScriptArray::Make(ValueType::String)),
      S_Source(std::string()),
      S_WindowCookie(pf::ScriptArray::Make(ValueType::String)) {
  // The arrays must exist by now, because their addresses are bound next. The bindings and the
  // method lambdas point into this object, so a copied or moved object would have scripts working
  // on the old one.
  AddProperties();
  AddMethods();
}

// Scripts use these names as they are written here, so renaming one breaks existing scripts. The
// same holds for the method names below.
void ScriptClass::AddProperties() {
  BindArray("S_URLList", ValueType::String, &S_URLList);
  BindString("S_outURL", &S_outURL);
  BindBoolean("S_ZeroCheck", &S_ZeroCheck);
  BindBoolean("S_SourceGetCheck", &S_SourceGetCheck);
  // Bound as a value rather than a plain string, so the source text keeps its encoding tag for
  // MS_ConvertEncoding.
  BindValue("S_Source", kText, &S_Source);
  BindString("S_DownloadFileName", &S_DownloadFileName);
  BindBoolean("S_ScriptCheck", &S_ScriptCheck);
  BindInt32("S_SplitNo", &S_SplitNo);
  BindString("S_OriginalURL", &S_OriginalURL);
  BindString("S_SourceURL", &S_SourceURL);
  BindString("S_Container", &S_Container);
  BindString("S_inURL", &S_inURL);
  BindString("S_SourceRedirectURL", &S_SourceRedirectURL);
  BindBoolean("S_HeaderCheck", &S_HeaderCheck);
  BindString("S_FormText", &S_FormText);
  BindArray("S_WindowCookie", ValueType::String, &S_WindowCookie);
  BindString("S_Cookie", &S_Cookie);
  BindInt32("S_DownloadInterval", &S_DownloadInterval);
  BindString("S_Referer", &S_Referer);
  BindInt32("S_SplitDownload", &S_SplitDownload);
  BindBoolean("S_DebugHTTPLog", &S_DebugHTTPLog);
  BindBoolean("S_DebugSource", &S_DebugSource);
  BindString("S_Comment", &S_Comment);
}

// Text results differ in their tag: some are marked UTF-8, others keep the tag of the first
// argument. A wrong choice here makes a later MS_ConvertEncoding start from the wrong encoding.
void ScriptClass::AddMethods() {
  auto text = [](const ScriptValue& v) { return v.Text(); };
  auto method = [this](std::string name, std::vector<ScriptType> params,
                       std::optional<ScriptType> result, MethodFn fn) {
    AddMethod(std::move(name), std::move(params), result, Guarded(std::move(fn)));
  };
  method("MS_AddURLList", {kText}, std::nullopt, [this](const Args& a) {
    // Shares the script's bytes: a loop adding one large text must not copy it each time.
    S_URLList->items.push_back(a[0].WithEncoding(TextEncoding::UTF8));
    return ScriptValue();
  });
  method("MS_DecodeEscapeHTML", {kText}, kText,
         [text](const Args& a) { return Utf8(MS_DecodeEscapeHTML(text(a[0]))); });
  // A run's loop over the fields of a page walks it once: the cursors remember where the
  // last lookup ended and what a count gave.
  method("MS_NthFieldB", {kText, kText, kInt32}, kText, [this, text](const Args& a) {
    const int32_t n = Index(a[2]);
    // Fields count from 1: field 2 of "a,b,c" is "b". For 0 or less the whole text comes back, tag
    // included.
    if (n <= 0) return a[0];
    return ScriptValue(std::string(cursors_.Field(a[0], text(a[1]), n, false)), a[0].Encoding());
  });
  method("MS_DecodeURL", {kText}, kText,
         [text](const Args& a) { return MS_DecodeURL(text(a[0])); });
  method("MS_EncodeURL", {kText}, kText,
         [text](const Args& a) { return Utf8(MS_EncodeURL(text(a[0]))); });
  method("MS_CountFieldsB", {kText, kText}, kInt32, [this, text](const Args& a) {
    return ScriptValue(static_cast<int32_t>(cursors_.CountFields(a[0], text(a[1]), false)));
  });
  // Keeps the tag of the argument, whereas MS_DecodeURL marks its result as UTF-8.
  method("MS_DecodeURL2", {kText}, kText,
         [text](const Args& a) { return ScriptValue(MS_DecodeURL2(text(a[0])), a[0].Encoding()); });
  method("MS_EncodeURL2", {kText}, kText,
         [text](const Args& a) { return MS_EncodeURL2(text(a[0])); });
  method("MS_EncodeURL3", {kText}, kText,
         [text](const Args& a) { return Utf8(MS_EncodeURL3(text(a[0]))); });
  // Gets the value itself, not just its text, because the tag is the fallback source encoding.
  method("MS_ConvertEncoding", {kText, kText}, kText,
         [text](const Args& a) { return MS_ConvertEncoding(a[0], text(a[1])); });
  method("MS_MD5", {kText}, kText, [text](const Args& a) { return Utf8(MS_MD5(text(a[0]))); });
  method("MS_HTMLtoText", {kText}, kText,
         [text](const Args& a) { return ScriptValue(MS_HTMLtoText(text(a[0])), a[0].Encoding()); });
  method("MS_FileName", {kText}, kText,
         [text](const Args& a) { return ScriptValue(MS_FileName(text(a[0])), a[0].Encoding()); });
  method("MS_DefineEncoding", {kText, kText}, kText,
         [text](const Args& a) { return MS_DefineEncoding(a[0], text(a[1])); });
  method("MS_ConvertInternetTextEncodingToUTF8", {kText, kText}, kText,
         [text](const Args& a) { return MS_ConvertInternetTextEncodingToUTF8(a[0], text(a[1])); });
  method("MS_ConvertURLPath", {kText, kText}, kText,
         [text](const Args& a) { return Utf8(MS_ConvertURLPath(text(a[0]), text(a[1]))); });
  method("MS_WindowCookieRemove", {kInt32}, std::nullopt, [this](const Args& a) {
    MS_WindowCookieRemove(Index(a[0]));
    return ScriptValue();
  });
  method("MS_WindowCookie", {kInt32}, kText, [this](const Args& a) {
    const int32_t i = Index(a[0]);
    // Reading is lenient upwards: past the last entry a script gets an empty text, and only a
    // negative index is an error.
    if (i < 0) throw OutOfRange(i);
    if (i > S_WindowCookie->Ubound()) return Utf8(std::string());
    return S_WindowCookie->items[static_cast<size_t>(i)];  // keeps the element's tag
  });
  method("MS_WindowCookieUbound", {}, kInt32,
         [this](const Args&) { return ScriptValue(MS_WindowCookieUbound()); });
  method("MS_WindowCookieRedim", {kInt32}, std::nullopt, [this](const Args& a) {
    MS_WindowCookieRedim(Index(a[0]));
    return ScriptValue();
  });
  method("MS_WindowCookieAppend", {kText}, std::nullopt, [this](const Args& a) {
    // The entry keeps its own tag, while the C++ MS_WindowCookieAppend marks its entry UTF-8.
    S_WindowCookie->items.push_back(a[0]);
    return ScriptValue();
  });
  method("MS_DebugLog", {kText}, std::nullopt, [text](const Args& a) {
    MS_DebugLog(text(a[0]));
    return ScriptValue();
  });
  method("MS_ScriptErrorLog", {kText}, std::nullopt, [text](const Args& a) {
    MS_ScriptErrorLog(text(a[0]));
    return ScriptValue();
  });
  // Same name with a second parameter: this is the setter. It is stricter than the getter, since
  // an index past the end is an error and never grows the array.
  method("MS_WindowCookie", {kInt32, kText}, std::nullopt, [this](const Args& a) {
    const int32_t i = Index(a[0]);
    if (i < 0 || i > S_WindowCookie->Ubound()) throw OutOfRange(i);
    S_WindowCookie->items[static_cast<size_t>(i)] = a[1];
    return ScriptValue();
  });
}

// ---- text functions

void ScriptClass::MS_AddURLList(const std::string& url) {
  S_URLList->items.push_back(Utf8(url));
}

std::string ScriptClass::MS_DecodeEscapeHTML(std::string_view text) {
  return URIed::MG_DecodeEscapeHTML(text);
}

std::string ScriptClass::MS_NthFieldB(std::string_view text, std::string_view separator,
                                      int32_t n) {
  return pf::NthFieldB(text, separator, n);
}

ScriptValue ScriptClass::MS_DecodeURL(std::string_view text) {
  return Utf8(URIed::MG_URLDecode(text));
}

std::string ScriptClass::MS_EncodeURL(std::string_view url) {
  return URIed::MG_URLencode_UTF8(url);
}

int32_t ScriptClass::MS_CountFieldsB(std::string_view text, std::string_view separator) {
  return static_cast<int32_t>(pf::CountFieldsB(text, separator));
}

std::string ScriptClass::MS_DecodeURL2(std::string_view text) {
  return URIed::MG_URLDecode2(text);
}

ScriptValue ScriptClass::MS_EncodeURL2(std::string_view text) {
  return Utf8(URIed::MG_URLEncode2(text));
}

std::string ScriptClass::MS_EncodeURL3(std::string_view text) {
  return URIed::URLencode(text);
}

std::string ScriptClass::MS_MD5(std::string_view text) {
  return myglobal::MG_MD5(text);
}

std::string ScriptClass::MS_HTMLtoText(std::string_view html) {
  return HTMLTAGmodule::MG_HTMLtoTEXT2(html);
}

// Turns a name into one without ":" or "/". The full-width replacements are three bytes for one,
// so the length is checked last: 100 colons become 300 bytes, are cut to 250, and lose the broken
// last character, leaving 83 characters in 249 bytes.
std::string ScriptClass::MS_FileName(std::string_view name) {
  std::string s = pf::Trim(name);
  s = pf::ReplaceAllB(s, ":", "\xEF\xBC\x9A");  // U+FF1A
  if (!s.empty() && s[0] == '.') s.erase(0, 1);
  s = pf::ReplaceAllB(s, "/", "\xEF\xBC\x8F");  // U+FF0F
  if (s.size() > kMaxFileNameBytes) {
    s.resize(kMaxFileNameBytes);
    DropBrokenLastCharacter(s);
  }
  return s;
}

// ---- encodings

ScriptValue ScriptClass::MS_DefineEncoding(const ScriptValue& text, std::string_view encodingName) {
  // Only the tag changes, the bytes stay as they are. A name that is none of these three gives an
  // untagged text.
  TextEncoding tag = TextEncoding::None;
  if (pf::TextEq(encodingName, "UTF8")) {
    tag = TextEncoding::UTF8;
  } else if (pf::TextEq(encodingName, "ShiftJIS")) {
    tag = TextEncoding::ShiftJIS;
  } else if (pf::TextEq(encodingName, "EUC_JP")) {
    tag = TextEncoding::EUCJP;
  }
  return ScriptValue(std::string(text.Text()), tag);
}

ScriptValue ScriptClass::MS_ConvertEncoding(const ScriptValue& text,
                                            std::string_view encodingName) {
  // The name says what to convert from; the result is UTF-8. "ShiftJIS" turns the bytes 82 A0 into
  // E3 81 82. An unknown name leaves the text's own tag to decide, and UTF16 is handled here
  // because MS_DefineEncoding does not know it.
  TextEncoding tag = text.Encoding();
  if (pf::TextEq(encodingName, "UTF16")) {
    tag = TextEncoding::UTF16;
  } else if (pf::TextEq(encodingName, "UTF8") || pf::TextEq(encodingName, "ShiftJIS") ||
             pf::TextEq(encodingName, "EUC_JP")) {
    tag = MS_DefineEncoding(text, encodingName).Encoding();
  }
  return ConvertedToUtf8(text.Text(), ToEncoding(tag));
}

// Takes the source encoding from an Internet charset name; the tag of the text plays no part.
ScriptValue ScriptClass::MS_ConvertInternetTextEncodingToUTF8(const ScriptValue& text,
                                                              std::string_view charsetName) {
  return ConvertedToUtf8(text.Text(), pf::GetInternetTextEncoding(charsetName));
}

// ---- URLs

// As a browser resolves a link on the page baseURL (RFC 3986), with two differences that
// scripts rely on: only http:// and https:// references are absolute (any other "name:" is a
// plain name in the page's directory), and "//X/N" keeps the page's host ("S://H//X/N").
std::string ScriptClass::MS_ConvertURLPath(std::string_view baseURL, std::string_view path) {
  if (pf::StartsWithText(path, "http://") || pf::StartsWithText(path, "https://"))
    return std::string(path);
  std::string reference = pf::Trim(path);
  // Resolution drops the "/." again: "//X/N" goes in as "/.//X/N" and comes out with the path
  // "//X/N".
  if (reference.rfind("//", 0) == 0) {
    reference.insert(0, "/.");  // a path that begins with two slashes, not another host
  } else {
    // A colon before the first "/", "?" or "#" would read as a scheme, so "a:b" becomes "./a:b";
    // "d/a:b" stays. With none of them present the search gives npos, which is larger than any
    // position.
    const size_t colon = reference.find(':');
    if (colon != std::string::npos && colon < reference.find_first_of("/?#"))
      reference.insert(0, "./");
  }
  return http::ResolveReference(baseURL, reference);
}

// ---- the window cookie array

void ScriptClass::MS_WindowCookieRemove(int32_t index) {
  if (index < 0) throw OutOfRange(index);
  if (index > S_WindowCookie->Ubound()) return;
  // Later entries move down by one, so a loop that removes several should run from the highest
  // index.
  S_WindowCookie->items.erase(S_WindowCookie->items.begin() + index);
}

std::string ScriptClass::MS_WindowCookie(int32_t index) const {
  if (index < 0) throw OutOfRange(index);
  if (index > S_WindowCookie->Ubound()) return {};
  return std::string(S_WindowCookie->items[static_cast<size_t>(index)].Text());
}

// The last index, not the count: -1 for an empty array.
int32_t ScriptClass::MS_WindowCookieUbound() const {
  return static_cast<int32_t>(S_WindowCookie->Ubound());
}

void ScriptClass::MS_WindowCookieRedim(int32_t upperBound) {
  if (upperBound > kMaxCookieUpperBound) throw OutOfRange(upperBound);
  // An upper bound of 4 means five entries, and -1 empties the array. Shrinking drops entries from
  // the end; new ones are empty UTF-8 texts.
  const size_t count = upperBound < 0 ? 0 : static_cast<size_t>(upperBound) + 1;
  S_WindowCookie->items.resize(count, Utf8(std::string()));
}

void ScriptClass::MS_WindowCookieAppend(const std::string& entry) {
  S_WindowCookie->items.push_back(Utf8(entry));
}

void ScriptClass::MS_WindowCookie(int32_t index, const std::string& value) {
  if (index < 0 || index > S_WindowCookie->Ubound()) throw OutOfRange(index);
  S_WindowCookie->items[static_cast<size_t>(index)] = Utf8(value);
}

// ---- debug output

void ScriptClass::MS_DebugLog(std::string_view text) {
  // Prints only with Debug at 1 and the log window flag set, and gives up quietly when no window
  // can be had.
  if (myglobal::Pref.Debug != 1 || !myglobal::g_LogwindowCheck) return;
  pf::Ref<LogWindowBase> window = LogWindowBase::Open();
  if (!window) return;
  window->MP_print("---DebugLog-----------------------------------\r" + std::string(text) + "\r");
}

void ScriptClass::MS_ScriptErrorLog(std::string_view text) {
  // Also tied to Debug, but it goes to the error log and needs no log window.
  if (myglobal::Pref.Debug != 1) return;
  LogModule::MG_ErrorLogPrint("ScriptErrorLog - " + std::string(text));
}
