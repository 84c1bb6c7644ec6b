/*
 * Picks a referer text for a URL in Rule and sends it through http::RefererValue in For, the one
 * public entry, so every branch passes that step; the fixed words are tested before the scripts,
 * so no script can replace them.
 */
#include "items/RefererRule.h"

#include "http/HeaderField.h"
#include "platform/text/Bytes.h"

namespace {

std::string Directory(const std::string& url) {
  const size_t slash = url.rfind('/');
  return slash == std::string::npos ? std::string() : url.substr(0, slash + 1);
}

// The first character of the text before the first ";" is dropped: "#abc;x" gives "abc".
std::string ScriptName(const std::string& script) {
  const std::string head = script.substr(0, script.find(';'));
  return head.empty() ? head : head.substr(1);
}

}  // namespace

std::string RefererRule::For(const std::string& url) const {
  return http::RefererValue(Rule(url));
}

std::string RefererRule::Rule(const std::string& url) const {
  if (fieldText.empty()) return {};
  if (pf::TextEq(fieldText, "Server")) return Directory(url);
  if (pf::TextEq(fieldText, "index.html")) return Directory(url) + "index.html";
  for (const auto& script : scripts) {
    // Without a runner a matching script gives an empty referer, not the field text.
    if (pf::TextEq(ScriptName(script), fieldText)) return run ? run(url, fieldText) : std::string();
  }
  return fieldText;
}
