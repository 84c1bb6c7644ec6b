/*
 * Turns a URL path or a Content-Disposition value into a name to save under, and reads the
 * Last-Modified date out of a response head. Both name routes pass their candidate through the
 * guess, which prefers a dotted name found in a query, and then through an http sanitiser, so the
 * guess itself need not return a usable name. The guess follows the preference unless the caller
 * passes the flag.
 */
#include "transfer/FileNameGuess.h"

#include <algorithm>

#include "http/GmtDate.h"
#include "http/HeaderField.h"
#include "http/SafeName.h"
#include "prefs/Pref.h"

namespace transfer {

namespace {

// Each entry must stay one byte long, since IsStop compares only its first.
constexpr std::string_view kStops[] = {"\r", "\"", ">",  "<", "\\", "/", "\n", ":", ";",
                                       "*",  ",",  "\t", "|", "@",  "&", "=",  "+", "$"};
// Strings rather than chars because one entry is two bytes long; Clean replaces both with a single
// space.
constexpr std::string_view kForbidden[] = {"=", ":", "<", ">", "/", "\xC2\xA5", "*", "?", "\""};

bool IsStop(char c) {
  for (std::string_view s : kStops)
    if (s[0] == c) return true;
  return false;
}

std::string Clean(std::string name) {
  for (std::string_view bad : kForbidden) {
    for (std::size_t p = name.find(bad); p != std::string::npos; p = name.find(bad, p + 1))
      name.replace(p, bad.size(), " ");
  }
  return name;
}

std::string Trim(std::string_view s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return "";
  const std::size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
}

}  // namespace

// With guessing on, "get.php?id=7&file=photo.jpg&x=1" gives base "id=7&file=photo", cut to
// "photo", and extension "jpg&x=1", cut to "jpg": "photo.jpg".
std::string MP_FileNameGuess(std::string_view name, bool guess) {
  if (!guess) return std::string(name);
  const std::size_t q1 = name.find('?');
  if (q1 == std::string_view::npos) return Clean(std::string(name));
  const std::size_t q2 = name.find('?', q1 + 1);
  const std::string_view query =
      name.substr(q1 + 1, q2 == std::string_view::npos ? std::string_view::npos : q2 - q1 - 1);
  const std::size_t d1 = query.find('.');
  // A query without a dot offers no name, so the part before the "?" is used.
  if (d1 == std::string_view::npos) return Clean(std::string(name.substr(0, q1)));
  std::string_view base = query.substr(0, d1);
  const std::size_t d2 = query.find('.', d1 + 1);
  std::string_view ext =
      query.substr(d1 + 1, d2 == std::string_view::npos ? std::string_view::npos : d2 - d1 - 1);
  // Scans backwards, so the base keeps only what follows its last stop character.
  for (std::size_t i = base.size(); i-- > 0;) {
    if (IsStop(base[i])) {
      base.remove_prefix(i + 1);
      break;
    }
  }
  for (std::size_t i = 0; i < ext.size(); ++i) {
    if (IsStop(ext[i])) {
      ext = ext.substr(0, i);
      break;
    }
  }
  std::string out(base);
  // Any other length is dropped: "photo.jpeg" in a query gives "photo".
  if (ext.size() == 3) {
    out += '.';
    out += ext;
  }
  return Clean(std::move(out));
}

std::string MP_FileNameGuess(std::string_view name) {
  return MP_FileNameGuess(name, myglobal::Pref.GuessFileName == 1);
}

std::string NameFromPath(std::string_view path) {
  const std::size_t slash = path.find('/') == std::string_view::npos ? 0 : path.rfind('/') + 1;
  // A "/" inside the query still separates fields, as the field functions count it.
  std::string name = MP_FileNameGuess(path.substr(slash));
  if (name.empty() && !path.empty() && path.back() == '/') name = "index.html";
  return http::SafePathComponent(name);
}

std::string NameFromContentDisposition(std::string_view value) {
  std::string low(value);
  // Lowers ASCII byte for byte, so an offset found in the copy also fits the original value.
  for (char& c : low)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  const std::size_t at = low.find("filename=");
  if (at == std::string::npos) return "";
  std::string_view rest = value.substr(at + 9);
  // The clamp covers a value that is empty or all blanks, where the search returns npos.
  rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
  std::string name;
  if (rest.starts_with('"')) {
    // A quoted string is read whole, a ";" in it included; a backslash keeps the byte after it.
    for (std::size_t i = 1; i < rest.size() && rest[i] != '"'; ++i) {
      if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
      name += rest[i];
    }
  } else {
    name = std::string(rest.substr(0, rest.find(';')));
    std::erase(name, '"');
  }
  return http::SafeServerName(MP_FileNameGuess(Trim(name)));
}

std::optional<pf::Date> MP_GMT(std::string_view head) {
  const auto v = http::FindHeader(head, "Last-Modified");
  if (!v) return std::nullopt;
  return myglobal::MG_GetGMT_Date(*v);
}

}  // namespace transfer
