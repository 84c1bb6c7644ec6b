#include "http/Authorization.h"

#include "http/Ascii.h"

namespace myglobal {

namespace {

std::string_view Field(std::string_view text, int n) {  // n counted from 1, TAB separated
  for (int i = 1; i < n; ++i) {
    size_t tab = text.find('\t');
    if (tab == std::string_view::npos) return {};
    text.remove_prefix(tab + 1);
  }
  return text.substr(0, text.find('\t'));
}

bool EndsInsideHost(std::string_view prefix) {
  size_t sep = prefix.find("://");
  size_t hostStart = sep == std::string_view::npos ? 0 : sep + 3;
  return prefix.find('/', hostStart) == std::string_view::npos;
}

bool PrefixMatches(std::string_view url, std::string_view prefix) {
  if (!http::ascii::StartsWith(url, prefix)) return false;
  if (!EndsInsideHost(prefix) || url.size() == prefix.size()) return true;
  char next = url[prefix.size()];
  return next == '/' || next == ':' || next == '?' || next == '#';
}

}  // namespace

bool MG_Authorization(std::string_view url, const std::vector<std::string>& entries,
                      std::string& id, std::string& password) {
  const std::string* best = nullptr;
  size_t bestLength = 0;
  for (const std::string& entry : entries) {
    std::string_view prefix = Field(entry, 1);
    if (prefix.empty() || !PrefixMatches(url, prefix)) continue;
    if (!best || prefix.size() > bestLength) {
      best = &entry;
      bestLength = prefix.size();
    }
  }
  if (!best) return false;
  id = std::string(Field(*best, 2));
  password = std::string(Field(*best, 3));
  return true;
}

}  // namespace myglobal
