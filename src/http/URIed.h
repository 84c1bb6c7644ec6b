#pragma once

#include <string>
#include <string_view>

// The URL codecs of the request builders, the curl front end, the form window and scripts.
// Texts are byte strings; results are UTF-8 where the input was.
namespace URIed {

// The request-target encoder by `urlEncodeCheck`: 0 unchanged, 1 every blank to "%20",
// 2 MG_URLencode_UTF8, any other value "".
std::string MG_URLEncode(std::string_view text, int urlEncodeCheck);
// The same with `myglobal::Pref.URLEncodeCheck`.
std::string MG_URLEncode(std::string_view text);

// Percent-encodes the part before the first "?" of a URL as UTF-8, keeping its structure
// ("/", ":", "@", "%XX" and the sub-delimiters stay, "~" becomes "%7E"); the query and a
// non-empty fragment are added back unencoded, empty "?"-fields dropped. A URL of plain
// URL characters only comes back unchanged.
std::string MG_URLencode_UTF8(std::string_view url);

// What may go on the wire as a request target or a URL for curl: every byte that RFC 3986
// allows in no path or query (controls, blanks, `"`, `<`, `>`, `\`, `^`, `` ` ``, `{`, `|`, `}`,
// `[`, `]`, DEL, bytes above 127, a "%" that starts no escape) as "%" + two upper-case hex
// digits; escapes already there stay as they are. In an absolute URL the scheme and the
// authority are left alone, and the first "#" still starts the fragment.
std::string MG_TargetEncode(std::string_view url);

// Form encoding, byte by byte: ASCII letters, digits, "*", "-", ".", "_" stay, a blank
// becomes "+", every other byte "%" + two upper-case hex digits (so a multi-byte character
// gives one escape per byte, lead byte first).
std::string URLencode(std::string_view text);

// Every byte but ASCII letters, digits, "-", ".", "_" and "*" as "%" + two upper-case hex digits.
std::string MG_URLEncode2(std::string_view text);

// "%" + two hex digits becomes that byte; everything else, "+" included, passes.
std::string MG_URLDecode(std::string_view text);

// "+" becomes a blank; then each "%" takes the next two characters as a hexadecimal number
// (its leading hex digits; 0 when none, so a final "%" gives a NUL byte) and gives that byte.
std::string MG_URLDecode2(std::string_view text);

// HTML character references (numeric and named) decoded to UTF-8; nothing else changes.
std::string MG_DecodeEscapeHTML(std::string_view text);

}  // namespace URIed
