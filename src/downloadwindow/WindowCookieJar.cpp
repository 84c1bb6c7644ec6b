/*
 * Takes cookie entries apart by their separators and merges a new one into a jar kept in order of
 * age. The part functions store nothing and return an empty string for a part that is missing, and
 * Merge relies on this when it compares two entries.
 */
#include "downloadwindow/WindowCookieJar.h"

#include <unordered_set>

#include "platform/core/Dictionary.h"

namespace WindowCookieJar {
namespace {

bool Same(std::string_view a, std::string_view b) {
  return pf::FoldAsciiCase(a) == pf::FoldAsciiCase(b);
}

// The value after the first `name` ("path=", "domain=", letter case ignored) up to ";".
std::string Attribute(std::string_view cookie, std::string_view name) {
  // The folded copy serves only for searching. ASCII folding keeps the length, so positions found
  // in it fit the original, and the value returned keeps its letter case.
  const std::string folded = pf::FoldAsciiCase(cookie);
  const size_t at = folded.find(name);
  if (at == std::string::npos) return {};
  std::string_view rest = cookie.substr(at + name.size());
  const size_t again = pf::FoldAsciiCase(rest).find(name);
  if (again != std::string::npos) rest = rest.substr(0, again);
  return std::string(rest.substr(0, rest.find(';')));
}

}  // namespace

std::string Url(std::string_view entry) {
  return std::string(entry.substr(0, entry.find('\x01')));
}

std::string CookieText(std::string_view entry) {
  const size_t mark = entry.find('\x01');
  if (mark == std::string_view::npos) return {};
  std::string_view rest = entry.substr(mark + 1);
  return std::string(rest.substr(0, rest.find('\x01')));
}

std::string Host(std::string_view entry) {
  const std::string url = Url(entry);
  const size_t first = url.find('/');
  if (first == std::string::npos) return {};
  const size_t second = url.find('/', first + 1);
  if (second == std::string::npos) return {};
  const size_t third = url.find('/', second + 1);
  return url.substr(second + 1,
                    third == std::string::npos ? std::string::npos : third - second - 1);
}

std::string Name(std::string_view entry) {
  const std::string text = CookieText(entry);
  return text.substr(0, text.find('='));
}

std::string Path(std::string_view entry) {
  return Attribute(CookieText(entry), "path=");
}

std::string Domain(std::string_view entry) {
  return Attribute(CookieText(entry), "domain=");
}

void Merge(std::vector<std::string>& jar, const std::string& entry) {
  bool replaced = false;
  for (std::string& old : jar) {
    if (!Same(Host(old), Host(entry)) || !Same(Name(old), Name(entry))) continue;
    // Two missing attributes compare equal, so "a=1" from /x and "a=2" from /y on one host, both
    // without path and domain, are one cookie.
    if (Same(Url(old), Url(entry)) ||
        (Same(Path(old), Path(entry)) && Same(Domain(old), Domain(entry)))) {
      old = entry;
      replaced = true;
      break;
    }
  }
  if (!replaced) jar.push_back(entry);
  std::unordered_set<std::string> seen;
  std::vector<std::string> unique;
  unique.reserve(jar.size());
  for (std::string& e : jar)
    if (seen.insert(pf::FoldAsciiCase(e)).second) unique.push_back(std::move(e));
  // With 32 entries the first is dropped. The size test keeps the iterator from landing before the
  // beginning of a shorter jar.
  if (unique.size() > kMergedLimit)
    unique.erase(unique.begin(), unique.end() - static_cast<std::ptrdiff_t>(kMergedLimit));
  jar = std::move(unique);
}

}  // namespace WindowCookieJar
