/*
 * Finds the ID and password for a URL in one pass over the tab-separated rows. The scan keeps a
 * pointer to the best row so far, and the credentials are split out only once it has ended.
 */
#include "http/Authorization.h"

#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"
#include "prefs/Pref.h"

namespace myglobal {

namespace {

bool EndsInsideHost(std::string_view prefix) {
  size_t sep = prefix.find("://");
  // Without "://" the host is taken to start at 0: "a.example" ends inside the host, "a.example/x"
  // does not.
  size_t hostStart = sep == std::string_view::npos ? 0 : sep + 3;
  return prefix.find('/', hostStart) == std::string_view::npos;
}

bool PrefixMatches(std::string_view url, std::string_view prefix) {
  if (!pf::StartsWithText(url, prefix)) return false;
  // The size test has to come before the read of url[prefix.size()], which needs a byte after the
  // prefix.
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
    std::string prefix = pf::NthFieldB(entry, "\t", 1);
    if (prefix.empty() || !PrefixMatches(url, prefix)) continue;
    // Strictly greater, so a later prefix of equal length does not replace the first.
    if (!best || prefix.size() > bestLength) {
      best = &entry;
      bestLength = prefix.size();
    }
  }
  if (!best) return false;
  id = pf::NthFieldB(*best, "\t", 2);
  password = pf::NthFieldB(*best, "\t", 3);
  return true;
}

bool MG_Authorization(std::string_view url, std::string& id, std::string& password) {
  return MG_Authorization(url, Pref.AuthorizationList, id, password);
}

}  // namespace myglobal
